"""python3 -m dplaunch_tools.pe.imports EXE: the functions that the 32-bit PE file EXE imports,
read from its own import table: a line for each, DLL!FUNCTION (or
DLL!#ORDINAL), in the table's order. Exits 2 when EXE is no PE file whose
imports can be read."""
import sys

from dplaunch_tools.pe.file import (
    DIRECTORY_IMPORTS,
    PE32_MAGIC,
    Unreadable,
    file_offset,
    optional_header,
    read_directory,
    unpack,
)


def read_string(data, offset):
    end = data.find(b"\0", offset)
    if end < 0:
        raise Unreadable("unterminated name")
    return data[offset:end].decode("ascii", "replace")


def read_imports(data):
    _, magic = optional_header(data)
    if magic != PE32_MAGIC:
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
