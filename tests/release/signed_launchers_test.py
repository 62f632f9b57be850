"""The signing chain (sign_launcher.sh, as the build runs it) checked
as Windows reads what it makes, for product names of every length from 1 to
40 characters: the PE checksum of the signed file, counted without its own
field, and the signature's signed attributes in DER order, a SET OF sorted
by its members' encodings, read from the file's bytes. Run as
signed_launchers_test.py UNSIGNED WORK."""

import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import unittest

from dplaunch_tools.pe import file as pe_file
from dplaunch_tools.signing import signature as pe_signature

UNSIGNED = ""
WORK = ""
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# Letters of one, two, three and four UTF-8 bytes, so the lengths of the
# encodings vary as real names do.
LETTERS = "Contoso \u00e9\u9a71\U0001F600Driver"


def product_name(length):
    return "".join(LETTERS[index % len(LETTERS)] for index in range(length))


def sign(length):
    """The launcher signed with a product name of LENGTH characters."""
    folder = os.path.join(WORK, f"name-{length}")
    os.makedirs(os.path.join(folder, "branding"))
    with open(os.path.join(folder, "branding", "signed-name.txt"), "w", encoding="utf-8") as stream:
        stream.write(product_name(length))
    with open(os.path.join(folder, "branding", "signed-url.txt"), "w", encoding="ascii"):
        pass
    with open(os.path.join(folder, "time.txt"), "w", encoding="ascii") as stream:
        stream.write("1700000000\n")
    out = os.path.join(folder, "dplaunch.exe")
    keys = os.path.join(WORK, "keys")
    result = subprocess.run(
        [
            os.path.join(SOURCE, "tools", "dplaunch_tools", "signing", "sign_launcher.sh"),
            "--python",
            sys.executable,
            "--osslsigncode",
            "osslsigncode",
            "--unsigned",
            UNSIGNED,
            "--out",
            out,
            "--zip",
            os.path.join(folder, "release.zip"),
            "--sums",
            os.path.join(folder, "SHA256SUMS"),
            "--other",
            os.path.join(folder, "other.exe"),
            "--branding",
            os.path.join(folder, "branding"),
            "--time-file",
            os.path.join(folder, "time.txt"),
            "--timestamp-url",
            "",
            "--timestamp-seconds",
            "60",
            "--",
            "-certs",
            os.path.join(keys, "signer.pem"),
            "-key",
            os.path.join(keys, "signer.key"),
        ],
        capture_output=True,
        text=True,
        check=False,
    )
    return out, result


def signed_attribute_encodings(data):
    """The encodings of the signer's signed attributes, in the order the
    file holds them, walked by hand from the SET's own bytes."""
    contents = pe_signature.read_signature(data)["signer_infos"][0]["signed_attrs"].contents
    encodings = []
    position = 0
    while position < len(contents):
        first = contents[position + 1]
        if first < 0x80:
            header, body = 2, first
        else:
            count = first & 0x7F
            header = 2 + count
            body = int.from_bytes(contents[position + 2 : position + 2 + count], "big")
        encodings.append(contents[position : position + header + body])
        position += header + body
    return encodings


def der_key(encoding, longest):
    # X.690: members compare as octet strings, the shorter padded with 0s.
    return encoding + b"\0" * (longest - len(encoding))


class SignedLaunchers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        keys = os.path.join(WORK, "keys")
        os.makedirs(keys)
        subprocess.run(
            [
                "openssl",
                "req",
                "-x509",
                "-newkey",
                "rsa:2048",
                "-nodes",
                "-days",
                "2",
                "-subj",
                "/CN=signer",
                "-addext",
                "extendedKeyUsage=codeSigning",
                "-keyout",
                os.path.join(keys, "signer.key"),
                "-out",
                os.path.join(keys, "signer.pem"),
            ],
            capture_output=True,
            check=True,
        )
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            cls.signed = dict(zip(range(1, 41), pool.map(sign, range(1, 41))))

    def test_every_name_length(self):
        for length, (out, result) in self.signed.items():
            with self.subTest(f"a product name of {length} characters"):
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(out, "rb") as stream:
                    data = stream.read()
                (stored,) = struct.unpack_from("<I", data, pe_file.checksum_field(data))
                self.assertEqual(stored, pe_file.compute_checksum(data))
                encodings = signed_attribute_encodings(data)
                longest = max(len(encoding) for encoding in encodings)
                self.assertEqual(
                    encodings, sorted(encodings, key=lambda encoding: der_key(encoding, longest))
                )
                self.assertGreaterEqual(len(encodings), 3)


if __name__ == "__main__":
    UNSIGNED, WORK = sys.argv[1], sys.argv[2]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    unittest.main(argv=sys.argv[:1])
