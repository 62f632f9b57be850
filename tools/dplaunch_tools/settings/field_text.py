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


def wide_literal(text):
    """TEXT as a wide string literal, every UTF-16 unit a \\xHHHH escape, as
    the resource compiler and the C++ compiler both read it."""
    units = text.encode("utf-16-le")
    escaped = "".join(f"\\x{units[i] | units[i + 1] << 8:04X}" for i in range(0, len(units), 2))
    return f'L"{escaped}"'
