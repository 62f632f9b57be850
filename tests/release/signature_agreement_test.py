"""scripts/inspect and osslsigncode, the tool users check a signature with,
agree on every change of one byte of a signed launcher's certificate
table, to 0x00 and to 0xFF: inspect calls a signature that matches the
file exactly where osslsigncode verifies it, and says why it does not in
words of its own, never a library's. Run with the signing tests' folder:
signature_agreement_test.py SIGNING."""

import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from dplaunch_tools import inspect
from dplaunch_tools.pe import file as pe_file

SIGNING = ""
# What the libraries' own messages hold, which no reason may.
LIBRARY_WORDS = (
    "asn1crypto",
    "Error parsing",
    "codec",
    "deserialize",
    "ParseError",
    "object is not",
    "unpack",
    "Traceback",
)


def mutants(data):
    """(offset in the table, value, bytes) of each change of one byte of
    DATA's certificate table to 0x00 or 0xFF."""
    table, size = pe_file.read_directory(data, pe_file.DIRECTORY_CERTIFICATES)
    for offset in range(table, table + size):
        for value in (0x00, 0xFF):
            if data[offset] != value:
                changed = bytearray(data)
                changed[offset] = value
                yield offset - table, value, bytes(changed)


def verified(path, arguments):
    result = subprocess.run(
        ["osslsigncode", "verify", *arguments, "-in", path],
        stdin=subprocess.DEVNULL,
        capture_output=True,
        check=False,
    )
    return result.returncode == 0


class Agreement(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def agree(self, launcher, arguments):
        with open(launcher, "rb") as stream:
            data = stream.read()
        self.assertTrue(verified(launcher, arguments), f"{launcher} does not verify")
        self.assertEqual(inspect.describe(launcher, data)[1], True)
        changes = []
        for offset, value, changed in mutants(data):
            path = os.path.join(self.folder, f"{offset}-{value}.exe")
            with open(path, "wb") as stream:
                stream.write(changed)
            changes.append((offset, value, path, changed))
        workers = os.cpu_count() or 2
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            verdicts = list(pool.map(lambda change: verified(change[2], arguments), changes))
        samples = {}
        for (offset, value, path, changed), trusted in zip(changes, verdicts):
            lines, sound = inspect.describe(path, changed)
            said = [line for line in lines if "matches the file" in line]
            with self.subTest(f"byte {offset} of the table set to {value:#04x}"):
                self.assertEqual(sound, trusted, said)
                self.assertEqual(len(said), 1, lines)
                self.assertEqual(said[0] == "  matches the file: yes", trusted, said)
                for words in LIBRARY_WORDS:
                    self.assertNotIn(words, "\n".join(lines))
            samples.setdefault((trusted, said[0].split(":")[1][:12]), path)
        # The command says the same, with its status: 0 where it matches,
        # 1 where not, and nothing on standard error.
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        for (trusted, _), path in samples.items():
            result = subprocess.run(
                [os.path.join(source, "scripts", "inspect"), path],
                capture_output=True,
                text=True,
                check=False,
            )
            with self.subTest(f"scripts/inspect {os.path.basename(path)}"):
                self.assertEqual((result.returncode, result.stderr), (0 if trusted else 1, ""))

    def test_bytes_past_the_signature_refused(self):
        """The signature, and the table's one entry, end where they say,
        but for the padding to 8 bytes."""
        with open(os.path.join(SIGNING, "pem", "dplaunch.exe"), "rb") as stream:
            data = stream.read()
        entry = pe_file.directory_entry(data, pe_file.DIRECTORY_CERTIFICATES)
        table, size = pe_file.read_directory(data, pe_file.DIRECTORY_CERTIFICATES)
        rows = [
            ("in the entry", 8, 8, "the signature is followed by more bytes than pad it"),
            ("after the entry", 0, 8, "the certificate table holds more than its signature"),
        ]
        for name, in_entry, in_table, reason in rows:
            with self.subTest(name):
                changed = bytearray(data + bytes(in_table))
                struct.pack_into("<II", changed, entry, table, size + in_table)
                (length,) = struct.unpack_from("<I", changed, table)
                struct.pack_into("<I", changed, table, length + in_entry)
                lines, sound = inspect.describe("launcher", bytes(changed))
                self.assertFalse(sound)
                self.assertIn(
                    f"  matches the file: no, the signature cannot be read: {reason}", lines
                )

    def test_signed_launcher(self):
        keys = os.path.join(SIGNING, "keys")
        self.agree(
            os.path.join(SIGNING, "pem", "dplaunch.exe"),
            ["-CAfile", os.path.join(keys, "signer.pem")],
        )

    def test_time_stamped_launcher(self):
        keys = os.path.join(SIGNING, "keys")
        self.agree(
            os.path.join(SIGNING, "stamped", "dplaunch.exe"),
            ["-CAfile", os.path.join(keys, "signer.pem")]
            + ["-TSA-CAfile", os.path.join(keys, "stamper.pem")],
        )


if __name__ == "__main__":
    SIGNING = sys.argv[1]
    unittest.main(argv=sys.argv[:1])
