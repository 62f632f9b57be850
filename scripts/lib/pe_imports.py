#!/usr/bin/env python3
"""pe_imports.py EXE: the functions that the 32-bit PE file EXE imports,
read from its own import table: a line for each, DLL!FUNCTION (or
DLL!#ORDINAL), in the table's order. Exits 2 when EXE is no PE file whose
imports can be read."""
import struct
import sys


class Unreadable(Exception):
    pass


def Unpack(layout, data, offset):
    try:
        return struct.unpack_from(layout, data, offset)
    except struct.error as error:
        raise Unreadable(str(error)) from error


def Sections(data, pe):
    count, = Unpack("<H", data, pe + 6)
    optional_size, = Unpack("<H", data, pe + 20)
    table = pe + 24 + optional_size
    for index in range(count):
        size, rva, raw_size, raw = Unpack("<IIII", data, table + 40 * index + 8)
        yield rva, max(size, raw_size), raw


def ReadString(data, offset):
    end = data.find(b"\0", offset)
    if end < 0:
        raise Unreadable("unterminated name")
    return data[offset:end].decode("ascii", "replace")


def ReadImports(data):
    if data[:2] != b"MZ":
        raise Unreadable("no MZ header")
    pe, = Unpack("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise Unreadable("no PE signature")
    magic, = Unpack("<H", data, pe + 24)
    if magic != 0x10B:
        raise Unreadable("not a 32-bit PE file")
    sections = list(Sections(data, pe))

    def Offset(rva):
        for start, size, raw in sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise Unreadable(f"RVA {rva:#x} lies in no section")

    directory, _ = Unpack("<II", data, pe + 24 + 96 + 8)
    if directory == 0:
        return []
    imports = []
    descriptor = Offset(directory)
    while True:
        lookup, _, _, name, thunks = Unpack("<IIIII", data, descriptor)
        if lookup == 0 and name == 0 and thunks == 0:
            return imports
        dll = ReadString(data, Offset(name))
        entry = Offset(lookup or thunks)
        while True:
            value, = Unpack("<I", data, entry)
            if value == 0:
                break
            if value & 0x80000000:
                imports.append(f"{dll}!#{value & 0xFFFF}")
            else:
                imports.append(f"{dll}!{ReadString(data, Offset(value) + 2)}")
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
