#!/usr/bin/env python3
"""pe_imports.py EXE: the functions that the 32-bit PE file EXE imports,
read from its own import table: a line for each, DLL!FUNCTION (or
DLL!#ORDINAL), in the table's order. Exits 2 when EXE is no PE file whose
imports can be read."""
import sys

from pe_file import DIRECTORY_IMPORTS, read_directory, file_offset, pe_header, unpack, Unreadable


def read_string(data, offset):
    end = data.find(b"\0", offset)
    if end < 0:
        raise Unreadable("unterminated name")
    return data[offset:end].decode("ascii", "replace")


def read_imports(data):
    pe = pe_header(data)
    (magic,) = unpack("<H", data, pe + 24)
    if magic != 0x10B:
        raise Unreadable("not a 32-bit PE file")
    table, _ = read_directory(data, DIRECTORY_IMPORTS)
    if table == 0:
        return []
    imports = []
    descriptor = file_offset(data, table)
    while True:
        lookup, _, _, name, thunks = unpack("<IIIII", data, descriptor)
        if lookup == 0 and name == 0 and thunks == 0:
            return imports
        dll = read_string(data, file_offset(data, name))
        entry = file_offset(data, lookup or thunks)
        while True:
            (value,) = unpack("<I", data, entry)
            if value == 0:
                break
            if value & 0x80000000:
                imports.append(f"{dll}!#{value & 0xFFFF}")
            else:
                imports.append(f"{dll}!{read_string(data, file_offset(data, value) + 2)}")
            entry += 4
        descriptor += 20


def main():
    with open(sys.argv[1], "rb") as stream:
        data = stream.read()
    try:
        imports = read_imports(data)
    except Unreadable as error:
        print(f"no imports: {error}", file=sys.stderr)
        sys.exit(2)
    for line in imports:
        print(line)


if __name__ == "__main__":
    main()
