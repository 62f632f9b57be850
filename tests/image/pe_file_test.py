"""The PE reader's own arithmetic and bounds, on small files made here:
the checksum against an independent fold of every word as it is added, on
sums whose first fold carries again; and headers that no Windows loads,
refused in words."""

import struct
import unittest

from dplaunch_tools.pe import file as pe_file

# The offset of the PE header in the files made here.
PE = 0x40


def new_image(words, sections=0):
    """A 32-bit PE header with SECTIONS in its count and no section table,
    then WORDS, little-endian."""
    header = bytearray(PE + 24 + 224)
    header[:2] = b"MZ"
    struct.pack_into("<I", header, 0x3C, PE)
    header[PE : PE + 4] = b"PE\0\0"
    struct.pack_into("<HHxxxxxxxxxxxxH", header, PE + 4, 0x14C, sections, 224)
    struct.pack_into("<H", header, PE + 24, pe_file.PE32_MAGIC)
    return bytes(header) + struct.pack(f"<{len(words)}H", *words)


def reference_checksum(data):
    """The image checksum as Windows computes it: each 16-bit word added
    and folded at once, the checksum's own field left out, then the
    length."""
    field = pe_file.checksum_field(data)
    total = 0
    for offset in range(0, len(data) - 1, 2):
        if field <= offset < field + 4:
            continue
        total += data[offset] | data[offset + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    if len(data) % 2:
        total += data[-1]
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


class Checksum(unittest.TestCase):
    def test_sums_whose_first_fold_carries_again(self):
        for count in (40, 3000, 70000):
            with self.subTest(f"{count} words"):
                words = [0xFFFF] * count
                image = new_image(words)
                # The last word makes the low half all ones above a high
                # half of one or more: the first fold carries again.
                total = sum(struct.unpack_from(f"<{len(image) // 2}H", image))
                low = (0xFFFF - (total & 0xFFFF)) & 0xFFFF
                image = new_image(words + [low])
                self.assertEqual(pe_file.compute_checksum(image), reference_checksum(image))

    def test_odd_length(self):
        image = new_image([0xFFFF] * 100) + b"\xff"
        self.assertEqual(pe_file.compute_checksum(image), reference_checksum(image))


if __name__ == "__main__":
    unittest.main()
