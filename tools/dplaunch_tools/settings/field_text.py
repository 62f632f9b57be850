"""The rules of a version field's text, which the configure checks the
author's names by, and the wide string literal the resource compiler and
the C++ compiler both read them in, every UTF-16 unit a \\xHHHH escape,
so that quotes, backslashes and letters beyond ASCII arrive as given."""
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


def is_utf8_text(text):
    """Whether TEXT, a setting's value as CMake wrote it, read with each
    byte that is no UTF-8 kept as a surrogate, was UTF-8 throughout."""
    return not any("\udc80" <= character <= "\udcff" for character in text)


def find_fault(name, text, derived=None):
    """Why TEXT, a version field's text that NAME gives, is refused, or
    None; DERIVED is (field, setting, prefix) where the field is made of
    PREFIX and NAME's value, SETTING not being given."""
    if not is_utf8_text(text):
        return f"{name} is not UTF-8 text"
    refused = [character for character in text if is_refused(character)]
    if refused:
        return (
            f"{name} holds U+{ord(refused[0]):04X}, a character that breaks a line or "
            "changes how the text around it reads"
        )
    own = text[len(derived[2]) :] if derived else text
    if own.strip() == "":
        return f"{name} is blanks alone; give a name, or leave it empty"
    if own != own.strip():
        end = "begins" if own[0].isspace() else "ends"
        return (
            f"{name} {end} with a blank, which nobody sees in the file's properties or the "
            "elevation prompt; give it without"
        )
    count = len(text.encode("utf-16-le", "surrogatepass")) // 2
    if count > LONGEST and derived:
        field, setting, prefix = derived
        own_count = count - len(prefix)
        return (
            f'{name} has {own_count} UTF-16 units; {field}, made of it as "{prefix}{name}" '
            f"where {setting} is not given, would have {count}, and at most "
            f"{LONGEST} fit a version field: give {setting}, or a shorter {name}"
        )
    if count > LONGEST:
        return f"{name} has {count} UTF-16 units; at most {LONGEST} fit a version field"
    return None


def wide_literal(text):
    """TEXT as a wide string literal, every UTF-16 unit a \\xHHHH escape, as
    the resource compiler and the C++ compiler both read it."""
    units = text.encode("utf-16-le")
    escaped = "".join(f"\\x{units[i] | units[i + 1] << 8:04X}" for i in range(0, len(units), 2))
    return f'L"{escaped}"'
