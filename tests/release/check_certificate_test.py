"""The certificate check as the signing step runs it, on throwaway
keys and certificates made here: the certificate of the signing key is
the one checked, whichever place it has in its file; "now" is UTC in every
time zone; a file without a certificate, a block that is no certificate
and a password that opens nothing are each refused in one line of the
script's own, never a traceback."""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import dsa, ec, ed25519, rsa
from cryptography.hazmat.primitives.serialization import pkcs12
from cryptography.x509.oid import NameOID

MODULE = "dplaunch_tools.signing.certificate_check"
NOW = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None, microsecond=0)
HOUR = datetime.timedelta(hours=1)
YEAR = datetime.timedelta(days=365)


def new_key():
    return rsa.generate_private_key(public_exponent=65537, key_size=2048)


def new_certificate(key, name, valid_from, valid_to, digest=hashes.SHA256()):
    """A certificate of KEY, signed by itself with DIGEST (None for a key
    that takes none, as Ed25519)."""
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
    return (
        x509.CertificateBuilder()
        .subject_name(subject)
        .issuer_name(subject)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(valid_from)
        .not_valid_after(valid_to)
        .sign(key, digest)
    )


def pem(certificate):
    return certificate.public_bytes(serialization.Encoding.PEM)


class CheckCertificateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.signer = new_key()
        cls.stranger = new_key()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as stream:
            stream.write(data)
        return path

    def key_file(self):
        return self.write(
            "signer.key",
            self.signer.private_bytes(
                serialization.Encoding.PEM,
                serialization.PrivateFormat.PKCS8,
                serialization.NoEncryption(),
            ),
        )

    def check(self, *credentials, password=None, zone="UTC"):
        env = {k: v for k, v in os.environ.items() if k != "DPLAUNCH_SIGN_PASSWORD"}
        env["TZ"] = zone
        if password is not None:
            env["DPLAUNCH_SIGN_PASSWORD"] = password
        return subprocess.run(
            [sys.executable, "-m", MODULE, *credentials],
            env=env,
            capture_output=True,
            text=True,
            check=False,
        )

    def expect_refused(self, result, said):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, f"dplaunch: {said}\n")

    def test_the_signing_keys_certificate_is_checked(self):
        """A sound certificate of another key comes first; the signer's own,
        expired, comes after it and is the one refused."""
        stranger = new_certificate(self.stranger, "stranger", NOW - YEAR, NOW + YEAR)
        expired = new_certificate(self.signer, "signer", NOW - 2 * YEAR, NOW - YEAR)
        certificates = self.write("two.pem", pem(stranger) + pem(expired))
        result = self.check("-certs", certificates, "-key", self.key_file())
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"the certificate CN=signer in {certificates} has expired", result.stderr)

    def test_a_key_that_is_not_rsa_refused(self):
        """An EC or Ed25519 key, in a PEM pair or a PKCS#12 file, is refused
        in one line that says what it is and why it fails: Windows would
        not check its signature everywhere."""
        why = (
            "; sign with an RSA key: Windows 2000 and XP cannot check any other signature, "
            "and Smart App Control on Windows 11 takes RSA signatures alone"
        )
        # Expired too, the key is what is named first: a new date alone
        # would be refused again.
        for kind, key, digest, valid_to in (
            ("an EC (ECDSA) key", ec.generate_private_key(ec.SECP256R1()), hashes.SHA256(), YEAR),
            ("an Ed25519 key", ed25519.Ed25519PrivateKey.generate(), None, YEAR),
            ("a DSA key", dsa.generate_private_key(2048), hashes.SHA256(), YEAR),
            ("an EC (ECDSA) key", ec.generate_private_key(ec.SECP384R1()), hashes.SHA256(), -HOUR),
        ):
            valid = new_certificate(key, "curve", NOW - 2 * HOUR, NOW + valid_to, digest)
            certificate = self.write("curve.pem", pem(valid))
            key_file = self.write(
                "curve.key",
                key.private_bytes(
                    serialization.Encoding.PEM,
                    serialization.PrivateFormat.PKCS8,
                    serialization.NoEncryption(),
                ),
            )
            bundle = self.write(
                "curve.p12",
                pkcs12.serialize_key_and_certificates(
                    b"curve", key, valid, None, serialization.BestAvailableEncryption(b"pw")
                ),
            )
            for form, credentials, path in (
                ("PEM", ["-certs", certificate, "-key", key_file], certificate),
                ("PKCS#12", ["-pkcs12", bundle], bundle),
            ):
                with self.subTest(f"{kind}, {form}, valid to {valid.not_valid_after}"):
                    self.expect_refused(
                        self.check(*credentials, password="pw"),
                        f"the certificate CN=curve in {path} is for {kind}{why}",
                    )

    def test_key_of_no_certificate_refused(self):
        """A key that no certificate of the file belongs to is refused as
        such, whatever the file's first certificate is."""
        expired = new_certificate(self.stranger, "stranger", NOW - 2 * YEAR, NOW - YEAR)
        certificates = self.write("stranger.pem", pem(expired))
        key = self.key_file()
        self.expect_refused(
            self.check("-certs", certificates, "-key", key),
            f"the key {key} belongs to no certificate in {certificates}: give the certificate "
            "of that key in DPLAUNCH_SIGN_CERT",
        )

    def test_now_is_utc_in_every_time_zone(self):
        """A certificate valid from a few minutes ago is valid now, west
        and east of Greenwich alike."""
        fresh = new_certificate(
            self.signer, "signer", NOW - datetime.timedelta(minutes=5), NOW + HOUR
        )
        certificate = self.write("fresh.pem", pem(fresh))
        for zone in ("Etc/GMT+12", "Etc/GMT-14", "UTC"):
            with self.subTest(zone):
                result = self.check("-certs", certificate, "-key", self.key_file(), zone=zone)
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_blocks_that_are_no_certificate_passed_over(self):
        """A key and a certificate in one PEM file: the key block is no
        certificate, and the certificate after it is found."""
        valid = new_certificate(self.signer, "signer", NOW - HOUR, NOW + YEAR)
        key = self.signer.private_bytes(
            serialization.Encoding.PEM,
            serialization.PrivateFormat.PKCS8,
            serialization.NoEncryption(),
        )
        both = self.write("both.pem", key + pem(valid))
        result = self.check("-certs", both, "-key", self.key_file())
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_a_damaged_certificate_refused_in_a_line(self):
        damaged = self.write(
            "damaged.pem",
            b"-----BEGIN CERTIFICATE-----\nTm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n",
        )
        result = self.check("-certs", damaged, "-key", self.key_file())
        self.assertEqual(result.returncode, 1)
        self.assertTrue(
            result.stderr.startswith(f"dplaunch: the certificate in {damaged} cannot be read: "),
            result.stderr,
        )
        self.assertNotIn("Traceback", result.stderr)

    def test_pkcs12_without_a_certificate(self):
        bare = self.write(
            "bare.p12",
            pkcs12.serialize_key_and_certificates(
                b"bare", self.signer, None, None, serialization.BestAvailableEncryption(b"pw")
            ),
        )
        self.expect_refused(
            self.check("-pkcs12", bare, password="pw"), f"{bare} holds no certificate"
        )

    def test_password_that_opens_nothing(self):
        valid = new_certificate(self.signer, "signer", NOW - HOUR, NOW + YEAR)
        bundle = self.write(
            "signer.p12",
            pkcs12.serialize_key_and_certificates(
                b"signer", self.signer, valid, None, serialization.BestAvailableEncryption(b"pw")
            ),
        )
        encrypted = self.write(
            "encrypted.key",
            self.signer.private_bytes(
                serialization.Encoding.PEM,
                serialization.PrivateFormat.PKCS8,
                serialization.BestAvailableEncryption(b"pw"),
            ),
        )
        certificate = self.write("valid.pem", pem(valid))
        rows = [
            (
                "a PKCS#12 file",
                ["-pkcs12", bundle],
                "wrong",
                f"DPLAUNCH_SIGN_PASSWORD does not open the PKCS#12 file {bundle}: give its "
                "password in DPLAUNCH_SIGN_PASSWORD",
            ),
            (
                "an encrypted key",
                ["-certs", certificate, "-key", encrypted],
                "wrong",
                f"DPLAUNCH_SIGN_PASSWORD does not open the encrypted key {encrypted}: give its "
                "password in DPLAUNCH_SIGN_PASSWORD",
            ),
            (
                "an empty password",
                ["-pkcs12", bundle],
                "",
                f"DPLAUNCH_SIGN_PASSWORD, which is empty, does not open the PKCS#12 file "
                f"{bundle}: give its password in DPLAUNCH_SIGN_PASSWORD",
            ),
        ]
        for name, credentials, password, said in rows:
            with self.subTest(name):
                self.expect_refused(self.check(*credentials, password=password), said)
        for name, credentials in (("PKCS#12", ["-pkcs12", bundle]), ("PEM", rows[1][1])):
            with self.subTest(f"the right password opens the {name} credentials"):
                result = self.check(*credentials, password="pw")
                self.assertEqual((result.returncode, result.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
