"""The release packer at the edge of what a ZIP can hold: a source time
of exactly 1980-01-01 00:00:00 UTC, the earliest an entry can carry, is
packed with that time, read back from the entry's own header; a second
earlier is refused with the script's line, and nothing is left."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

MODULE = "dplaunch_tools.release.pack"
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")


class PackReleaseTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.launcher = os.path.join(self.folder, "dplaunch.exe")
        with open(self.launcher, "wb") as stream:
            stream.write(b"MZ a launcher")
        self.zip = os.path.join(self.folder, "release.zip")
        self.sums = os.path.join(self.folder, "SHA256SUMS")

    def pack(self, epoch):
        return subprocess.run(
            [sys.executable, "-m", MODULE, SOURCE, self.zip, self.sums, self.launcher],
            env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)),
            capture_output=True,
            text=True,
            check=False,
        )

    def test_earliest_time_packed(self):
        result = self.pack(315532800)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.zip, "rb") as stream:
            header = stream.read(30)
        signature, _, _, _, dos_time, dos_date = struct.unpack_from("<IHHHHH", header)
        self.assertEqual(signature, 0x04034B50)
        # 1980-01-01 00:00:00: year 0 from 1980, month 1, day 1.
        self.assertEqual((dos_date, dos_time), ((0 << 9) | (1 << 5) | 1, 0))

    def test_earlier_time_refused(self):
        result = self.pack(315532799)
        self.assertEqual(result.returncode, 1)
        self.assertIn("before 1980, which a ZIP cannot hold", result.stderr)
        self.assertNotIn("Traceback", result.stderr)
        self.assertFalse(os.path.exists(self.zip) or os.path.exists(self.sums))


if __name__ == "__main__":
    unittest.main()
