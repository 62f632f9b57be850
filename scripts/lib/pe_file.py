"""The parts of a 32-bit or 64-bit PE file that the readers here share: its
headers, its sections and its data directories, read from the bytes."""
import struct

DIRECTORY_IMPORTS = 1
DIRECTORY_RESOURCES = 2
DIRECTORY_CERTIFICATES = 4


class Unreadable(Exception):
    pass


def Unpack(layout, data, offset):
    try:
        return struct.unpack_from(layout, data, offset)
    except struct.error as error:
        raise Unreadable(str(error)) from error


def PeHeader(data):
    """The offset of the PE signature."""
    if data[:2] != b"MZ":
        raise Unreadable("no MZ header")
    pe, = Unpack("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise Unreadable("no PE signature")
    return pe


def Directory(data, index):
    """(address, size) of data directory INDEX."""
    pe = PeHeader(data)
    magic, = Unpack("<H", data, pe + 24)
    directories = pe + 24 + (96 if magic == 0x10B else 112)
    return Unpack("<II", data, directories + 8 * index)


def Sections(data):
    """(address, size, file offset) of each section."""
    pe = PeHeader(data)
    count, = Unpack("<H", data, pe + 6)
    optional_size, = Unpack("<H", data, pe + 20)
    table = pe + 24 + optional_size
    for index in range(count):
        size, rva, raw_size, raw = Unpack("<IIII", data, table + 40 * index + 8)
        yield rva, max(size, raw_size), raw


def FileOffset(data, rva):
    for start, size, raw in Sections(data):
        if start <= rva < start + size:
            return raw + rva - start
    raise Unreadable(f"RVA {rva:#x} lies in no section")
