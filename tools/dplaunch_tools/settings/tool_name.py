"""The check of a tool name, as the configure takes it: a file name, or a
path below the launcher's folder, with "\\" between its parts. A name is
refused, in one line naming its setting, where Windows would not take it
as a file below that folder, where it could name a file outside it, or
where it is not a program."""
from dplaunch_tools.settings import table
from dplaunch_tools.settings.field_text import is_refused

# A launcher at a drive's root (C:\) puts three characters before the name,
# and a path stays under MAX_PATH, 260 with its terminator.
LONGEST = 256
# What a file system takes in one part of a path.
LONGEST_PART = 255
# What Windows takes in no file name.
NOT_IN_NAMES = '<>:"|?*'
# The names Windows keeps for devices, whatever extension follows, in any
# letter case: the ports numbered 0 to 9 and by the superscripts 1 to 3 too.
DEVICES = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"} | {
    f"{kind}{n}" for kind in ("COM", "LPT") for n in "0123456789\u00b9\u00b2\u00b3"
}


def count_units(text):
    return len(text.encode("utf-16-le")) // 2


def find_fault(variable, text):
    """Why TEXT, with "\\" between its parts, is no tool name that the
    launcher can take; None where it is one."""
    if text == "":
        default = next(tool.default for tool in table.TOOLS if tool.setting == variable)
        return f"{variable} is empty; give the tool's file name, such as {default}"
    if len(text) >= 2 and text[1] == ":":
        return f"{variable} names a drive; give the tool's path relative to the launcher's folder"
    if text.startswith("\\"):
        return (
            f"{variable} begins with a separator; give the tool's path relative to the "
            "launcher's folder"
        )
    for character in text:
        if character in NOT_IN_NAMES or ord(character) < 0x20:
            return f"{variable} holds {describe(character)}, which Windows takes in no file name"
        if is_refused(character):
            return (
                f"{variable} holds U+{ord(character):04X}, a character that breaks a line or "
                "changes how the text around it reads"
            )
    for part in text.split("\\"):
        fault = find_part_fault(part)
        if fault:
            return f"{variable} {fault}"
    if not text.lower().endswith(".exe"):
        return (
            f"{variable} does not end in .exe; the launcher starts .exe programs alone, "
            "not scripts or documents"
        )
    count = count_units(text)
    if count > LONGEST:
        return (
            f"{variable} has {count} UTF-16 units; at most {LONGEST} keep the tool's path "
            "under 260 characters, even beside a launcher at a drive's root"
        )
    return None


def describe(character):
    if ord(character) < 0x20:
        return f"U+{ord(character):04X}, a control character"
    return f"'{character}'"


def find_part_fault(part):
    """Why PART, one part of the path, is none that Windows takes below the
    launcher's folder; None where it is one."""
    if part == "":
        return "has an empty part, as two separators in a row or one at the end make"
    if part in (".", ".."):
        return f"has a '{part}' part; give the path below the launcher's folder without it"
    if part[0] == " ":
        return f"has a part that begins with a blank ('{part}'), which Windows does not keep"
    if part[-1] in ". ":
        end = "a dot" if part[-1] == "." else "a blank"
        return f"has a part that ends in {end} ('{part}'), which Windows drops from a file name"
    if part.split(".")[0].rstrip(" ").upper() in DEVICES:
        return f"has the part '{part}', which Windows takes for a device, not a file"
    if count_units(part) > LONGEST_PART:
        return (
            f"has a part of {count_units(part)} UTF-16 units; a file system takes at most "
            f"{LONGEST_PART} in one"
        )
    return None
