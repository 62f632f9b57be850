#!/usr/bin/env python3
"""pe_imports.py EXE: the functions that the 32-bit PE file EXE imports,
read from its own import table: a line for each, DLL!FUNCTION (or
DLL!#ORDINAL), in the table's order. Exits 2 when EXE is no PE file whose
imports can be read."""
import sys

from pe_file import DIRECTORY_IMPORTS, Directory, FileOffset, PeHeader, Unpack, Unreadable


def ReadString(data, offset):
    end = data.find(b"\0", offset)
    if end < 0:
        raise Unreadable("unterminated name")
    return data[offset:end].decode("ascii", "replace")


def ReadImports(data):
    pe = PeHeader(data)
    magic, = Unpack("<H", data, pe + 24)
    if magic != 0x10B:
        raise Unreadable("not a 32-bit PE file")
    directory, _ = Directory(data, DIRECTORY_IMPORTS)
    if directory == 0:
        return []
    imports = []
    descriptor = FileOffset(data, directory)
    while True:
        lookup, _, _, name, thunks = Unpack("<IIIII", data, descriptor)
        if lookup == 0 and name == 0 and thunks == 0:
            return imports
        dll = ReadString(data, FileOffset(data, name))
        entry = FileOffset(data, lookup or thunks)
        while True:
            value, = Unpack("<I", data, entry)
            if value == 0:
                break
            if value & 0x80000000:
                imports.append(f"{dll}!#{value & 0xFFFF}")
            else:
                imports.append(f"{dll}!{ReadString(data, FileOffset(data, value) + 2)}")
            entry += 4
        descriptor += 20


def main():
    with open(sys.argv[1], "rb") as stream:
        data = stream.read()
    try:
        imports = ReadImports(data)
    except Unreadable as error:
        print(f"no imports: {error}", file=sys.stderr)
        sys.exit(2)
    for line in imports:
        print(line)


if __name__ == "__main__":
    main()
