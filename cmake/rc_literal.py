#!/usr/bin/env python3
"""rc_literal.py VARIABLE FILE: prints the text of FILE (UTF-8, as CMake
wrote it) as a wide string literal for the resource compiler, every UTF-16
unit as a \\xHHHH escape, so that quotes, backslashes and letters beyond
ASCII arrive as given. A text that is no UTF-8, holds a
control character (CMake's cache cuts a value at a line break, so a later
configure would see another text) or is longer than the version fields are
meant to be is refused, naming VARIABLE."""
import sys

LONGEST = 256


def main():
    variable, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as stream:
        data = stream.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        sys.exit(f"{variable} is not UTF-8 text")
    controls = [character for character in text if ord(character) < 0x20 or ord(character) == 0x7F]
    if controls:
        sys.exit(f"{variable} holds the control character U+{ord(controls[0]):04X}")
    units = text.encode("utf-16-le")
    count = len(units) // 2
    if count > LONGEST:
        sys.exit(f"{variable} has {count} UTF-16 units; at most {LONGEST} fit a version field")
    escaped = "".join(f"\\x{units[i] | units[i + 1] << 8:04X}" for i in range(0, len(units), 2))
    sys.stdout.write(f'L"{escaped}"')


main()
