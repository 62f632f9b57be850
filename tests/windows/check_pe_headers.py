#!/usr/bin/env python3
"""check_pe_headers.py CHECK EXE: checks of the launcher's PE headers that
objdump does not print plainly: the image checksum, and the sections' rights."""
import struct
import sys

IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000


def read_headers(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe : pe + 4] != b"PE\0\0":
        sys.exit("FAIL: no PE signature")
    (sections,) = struct.unpack_from("<H", data, pe + 6)
    (optional_size,) = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    table = optional + optional_size
    found = []
    for index in range(sections):
        entry = table + 40 * index
        name = data[entry : entry + 8].rstrip(b"\0").decode("ascii", "replace")
        (characteristics,) = struct.unpack_from("<I", data, entry + 36)
        found.append((name, characteristics))
    # The checksum field sits 64 bytes into the optional header, for PE32
    # and PE32+ alike.
    return optional + 64, found


def compute_checksum(data, field):
    padded = data + b"\0" * (len(data) % 2)
    total = 0
    for offset in range(0, len(padded), 2):
        if field <= offset < field + 4:
            continue
        total += padded[offset] | (padded[offset + 1] << 8)
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def main():
    check, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as stream:
        data = stream.read()
    field, sections = read_headers(data)
    if check == "checksum":
        (stored,) = struct.unpack_from("<I", data, field)
        computed = compute_checksum(data, field)
        if stored != computed:
            sys.exit(f"FAIL checksum: the header says {stored:#x}, the file sums to {computed:#x}")
    elif check == "no-writable-code":
        for name, characteristics in sections:
            both = IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_WRITE
            if characteristics & both == both:
                sys.exit(f"FAIL no-writable-code: section {name} is writable and executable")
    else:
        sys.exit(f"FAIL: unknown check {check}")
    print(f"ok {check}")


if __name__ == "__main__":
    main()
