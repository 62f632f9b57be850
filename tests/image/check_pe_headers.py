"""check_pe_headers.py CHECK EXE: checks of the launcher's PE headers that
objdump does not print plainly: the image checksum, and the sections' rights."""
import struct
import sys

from dplaunch_tools.pe import file as pe_file

IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000


def main():
    check, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as stream:
        data = stream.read()
    try:
        field = pe_file.checksum_field(data)
        sections = list(pe_file.read_section_headers(data))
    except pe_file.Unreadable as error:
        sys.exit(f"FAIL: {error}")
    if check == "checksum":
        (stored,) = struct.unpack_from("<I", data, field)
        computed = pe_file.compute_checksum(data)
        if stored != computed:
            sys.exit(f"FAIL checksum: the header says {stored:#x}, the file sums to {computed:#x}")
    elif check == "no-writable-code":
        for name, _, _, _, _, characteristics in sections:
            both = IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_WRITE
            if characteristics & both == both:
                sys.exit(f"FAIL no-writable-code: section {name} is writable and executable")
    else:
        sys.exit(f"FAIL: unknown check {check}")
    print(f"ok {check}")


if __name__ == "__main__":
    main()
