#!/usr/bin/env python3
"""legacy_time_stamp.py SIGNED CERT KEY TIME OUT: writes to OUT the signed
launcher SIGNED with a time-stamp in the older form that Authenticode
still reads, a PKCS#9 countersignature (1.2.840.113549.1.9.6) of its
signature, made by CERT and KEY at TIME (seconds since 1970), where a
time-stamping service of that kind would. No such service can be reached
from the tests, and the newer form (RFC 3161) is the one osslsigncode asks
for, so this form is made here."""

import datetime
import hashlib
import sys

from asn1crypto import cms, x509
from asn1crypto import pem as asn1_pem
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding

from dplaunch_tools.signing import program_name as pe_signature


def countersignature(signer, certificate, key, when):
    """A SignerInfo by CERTIFICATE over the signature of SIGNER."""
    attributes = cms.CMSAttributes(
        [
            cms.CMSAttribute({"type": "content_type", "values": ["data"]}),
            cms.CMSAttribute({"type": "signing_time", "values": [cms.Time({"utc_time": when})]}),
            cms.CMSAttribute(
                {
                    "type": "message_digest",
                    "values": [hashlib.sha256(signer["signature"].native).digest()],
                }
            ),
        ]
    )
    # Signed as a SET OF in DER order, stored under the implicit tag [0].
    encoded = pe_signature.encode_set([attribute.dump() for attribute in attributes])
    signature = key.sign(encoded, padding.PKCS1v15(), hashes.SHA256())
    return cms.SignerInfo(
        {
            "version": "v1",
            "sid": cms.SignerIdentifier(
                {
                    "issuer_and_serial_number": cms.IssuerAndSerialNumber(
                        {"issuer": certificate.issuer, "serial_number": certificate.serial_number}
                    )
                }
            ),
            "digest_algorithm": {"algorithm": "sha256"},
            "signed_attrs": cms.CMSAttributes.load(encoded),
            "signature_algorithm": {"algorithm": "rsassa_pkcs1v15"},
            "signature": signature,
        }
    )


def main():
    signed_path, cert_path, key_path, when, out_path = sys.argv[1:6]
    with open(signed_path, "rb") as stream:
        image = stream.read()
    with open(cert_path, "rb") as stream:
        pem = stream.read()
    _, _, der = asn1_pem.unarmor(pem)
    certificate = x509.Certificate.load(der)
    with open(key_path, "rb") as stream:
        key = serialization.load_pem_private_key(stream.read(), None)
    checksum, entry, offset = pe_signature.find_certificate_table(image)
    info = pe_signature.read_signature(image)
    signed_data = info["content"]
    signer = signed_data["signer_infos"][0]
    moment = datetime.datetime.fromtimestamp(int(when), datetime.timezone.utc)
    stamp = countersignature(signer, certificate, key, moment)
    signer["unsigned_attrs"] = cms.CMSAttributes(
        [cms.CMSAttribute({"type": "counter_signature", "values": [stamp]})]
    )
    certificates = list(signed_data["certificates"]) + [
        cms.CertificateChoices({"certificate": certificate})
    ]
    signed_data["certificates"] = cms.CertificateSet(certificates)
    image = pe_signature.replace_signature(image, checksum, entry, offset, info)
    with open(out_path, "wb") as stream:
        stream.write(image)


if __name__ == "__main__":
    main()
