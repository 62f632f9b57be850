"""The parts of a 32-bit or 64-bit PE file that the readers here share: its
headers, its sections and its data directories, read from the bytes; and
the command line of the readers that give named fields."""
import json
import struct
import sys

DIRECTORY_IMPORTS = 1
DIRECTORY_RESOURCES = 2
DIRECTORY_CERTIFICATES = 4


class Unreadable(Exception):
    pass


def unpack(layout, data, offset):
    try:
        return struct.unpack_from(layout, data, offset)
    except struct.error as error:
        raise Unreadable(
            f"its headers point to byte {offset}, and the file ends at byte {len(data)}"
        ) from error


def pe_header(data):
    """The offset of the PE signature."""
    if data[:2] != b"MZ":
        raise Unreadable("no MZ header")
    (pe,) = unpack("<I", data, 0x3C)
    if data[pe : pe + 4] != b"PE\0\0":
        raise Unreadable("no Windows program: its MZ header points to no PE header")
    return pe


def read_directory(data, index):
    """(address, size) of data directory INDEX."""
    pe = pe_header(data)
    (magic,) = unpack("<H", data, pe + 24)
    directories = pe + 24 + (96 if magic == 0x10B else 112)
    return unpack("<II", data, directories + 8 * index)


def read_sections(data):
    """(address, size, file offset) of each section."""
    pe = pe_header(data)
    (count,) = unpack("<H", data, pe + 6)
    (optional_size,) = unpack("<H", data, pe + 20)
    table = pe + 24 + optional_size
    for index in range(count):
        size, rva, raw_size, raw = unpack("<IIII", data, table + 40 * index + 8)
        yield rva, max(size, raw_size), raw


def file_offset(data, rva):
    for start, size, raw in read_sections(data):
        if start <= rva < start + size:
            return raw + rva - start
    raise Unreadable(f"RVA {rva:#x} lies in no section")


def report_fields(read, what):
    """READER EXE [FIELD]: the fields that READ takes from EXE's bytes, as a
    JSON object, or FIELD's text alone (UTF-8, exactly as stored). Exits 1
    when FIELD is not there, 2 when EXE holds no WHAT that can be read."""
    with open(sys.argv[1], "rb") as stream:
        data = stream.read()
    try:
        fields = read(data)
    except (Unreadable, ValueError) as error:
        print(f"no {what}: {error}", file=sys.stderr)
        sys.exit(2)
    if len(sys.argv) < 3:
        print(json.dumps(fields, ensure_ascii=False, indent=1))
        return
    if sys.argv[2] not in fields:
        sys.exit(1)
    sys.stdout.buffer.write(fields[sys.argv[2]].encode("utf-8", "surrogatepass"))
