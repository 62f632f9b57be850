#!/usr/bin/env python3
"""make_certificate.py FOLDER NAME USAGES NOT_BEFORE NOT_AFTER: a throwaway
self-signed RSA certificate and its key, FOLDER/NAME.pem and
FOLDER/NAME.key, for the subject CN=NAME, valid from NOT_BEFORE to
NOT_AFTER (YYYY-MM-DD, UTC), with the extended key usages USAGES (a comma
list of codeSigning, serverAuth, timeStamping), or none at all for "-":
the certificates that openssl's command line cannot date in the past."""

import datetime
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

USAGES = {
    "codeSigning": ExtendedKeyUsageOID.CODE_SIGNING,
    "serverAuth": ExtendedKeyUsageOID.SERVER_AUTH,
    "timeStamping": ExtendedKeyUsageOID.TIME_STAMPING,
}


def main():
    folder, name, usages, not_before, not_after = sys.argv[1:6]
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
    builder = (
        x509.CertificateBuilder()
        .subject_name(subject)
        .issuer_name(subject)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(datetime.datetime.fromisoformat(not_before))
        .not_valid_after(datetime.datetime.fromisoformat(not_after))
    )
    if usages != "-":
        builder = builder.add_extension(
            x509.ExtendedKeyUsage([USAGES[usage] for usage in usages.split(",")]), critical=False
        )
    certificate = builder.sign(key, hashes.SHA256())
    with open(os.path.join(folder, f"{name}.pem"), "wb") as stream:
        stream.write(certificate.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(folder, f"{name}.key"), "wb") as stream:
        stream.write(
            key.private_bytes(
                serialization.Encoding.PEM,
                serialization.PrivateFormat.TraditionalOpenSSL,
                serialization.NoEncryption(),
            )
        )


if __name__ == "__main__":
    main()
