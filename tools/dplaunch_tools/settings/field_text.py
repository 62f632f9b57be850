"""python3 -m dplaunch_tools.settings.field_text VARIABLE FILE [FIELD SETTING
PREFIX]: prints the text of FILE (UTF-8, as CMake wrote it) as a wide string
literal for the resource compiler, every UTF-16 unit as a \\xHHHH escape, so
that quotes, backslashes and letters beyond ASCII arrive as given. A text
that is no UTF-8, is blanks alone, begins or ends with a blank, holds a
character that breaks a line or changes the order or the look of the text
around it, or is longer than the version fields are meant to be is refused,
naming VARIABLE. With FIELD, the text is that field made of PREFIX and
VARIABLE's value where SETTING, the field's own, is not given, and a refusal
for its length says so."""
import sys

LONGEST = 256
# What would let a text read otherwise than it is, in the file's properties
# or the elevation prompt: the C0 and C1 controls and DEL (line breaks and
# tabs among them; CMake's cache also cuts a value at a line break), the
# line and paragraph separators, and the bidirectional embeddings,
# overrides and isolates. The marks U+200E and U+200F and the joiners stay:
# real names use them.
REFUSED = [(0x00, 0x1F), (0x7F, 0x9F), (0x2028, 0x2029), (0x202A, 0x202E), (0x2066, 0x2069)]


def is_refused(character):
    return any(first <= ord(character) <= last for first, last in REFUSED)


def read_setting(variable, path):
    """The text of PATH, which holds VARIABLE's value as CMake wrote it;
    the run ends, naming VARIABLE, where it is no UTF-8."""
    with open(path, "rb") as stream:
        data = stream.read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        sys.exit(f"{variable} is not UTF-8 text")


def wide_literal(text):
    """TEXT as a wide string literal, every UTF-16 unit a \\xHHHH escape, as
    the resource compiler and the C++ compiler both read it."""
    units = text.encode("utf-16-le")
    escaped = "".join(f"\\x{units[i] | units[i + 1] << 8:04X}" for i in range(0, len(units), 2))
    return f'L"{escaped}"'


def main():
    variable, path = sys.argv[1], sys.argv[2]
    text = read_setting(variable, path)
    refused = [character for character in text if is_refused(character)]
    if refused:
        sys.exit(
            f"{variable} holds U+{ord(refused[0]):04X}, a character that breaks a line or "
            "changes how the text around it reads"
        )
    # A derived field's own part is what follows its prefix.
    own_text = text[len(sys.argv[5]) :] if len(sys.argv) == 6 else text
    if own_text.strip() == "":
        sys.exit(f"{variable} is blanks alone; give a name, or leave it empty")
    if own_text != own_text.strip():
        end = "begins" if own_text[0].isspace() else "ends"
        sys.exit(
            f"{variable} {end} with a blank, which nobody sees in the file's properties or the "
            "elevation prompt; give it without"
        )
    units = text.encode("utf-16-le")
    count = len(units) // 2
    if count > LONGEST and len(sys.argv) == 6:
        field, setting, prefix = sys.argv[3:6]
        own = count - len(prefix.encode("utf-16-le")) // 2
        sys.exit(
            f'{variable} has {own} UTF-16 units; {field}, made of it as "{prefix}{variable}" '
            f"where {setting} is not given, would have {count}, and at most {LONGEST} fit a "
            f"version field: give {setting}, or a shorter {variable}"
        )
    if count > LONGEST:
        sys.exit(f"{variable} has {count} UTF-16 units; at most {LONGEST} fit a version field")
    sys.stdout.write(wide_literal(text))


if __name__ == "__main__":
    main()
