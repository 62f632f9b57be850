"""python3 -m dplaunch_tools.signing.signature_check EXE: whether EXE's Authenticode signature still
matches the file, read from its bytes: the digest of the file that the
signature holds is the file's own (its bytes but the checksum, the
certificate table's directory entry and the table itself), the signed
attributes hold the digest of what is signed, and the signer's key signed
those attributes. Prints "matches" and exits 0, or prints what differs and
exits 1; exits 2 when EXE carries no signature that can be read. Needs
Python's asn1crypto and cryptography (Debian's python3-asn1crypto and
python3-cryptography)."""
import hashlib
import sys

from asn1crypto import algos, core
from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa
from cryptography.x509 import load_der_x509_certificate

from dplaunch_tools.pe.file import (
    DIRECTORY_CERTIFICATES,
    Unreadable,
    checksum_field,
    directory_entry,
    read_directory,
)
from dplaunch_tools.signing.signature import read_signature, signer_certificate

DIGESTS = {
    "sha1": hashes.SHA1,
    "sha256": hashes.SHA256,
    "sha384": hashes.SHA384,
    "sha512": hashes.SHA512,
}


class Mismatch(Exception):
    pass


def file_digest(data, algorithm):
    """The Authenticode digest of the file: every byte before the
    certificate table but the checksum and the table's directory entry."""
    checksum = checksum_field(data)
    entry = directory_entry(data, DIRECTORY_CERTIFICATES)
    table, _ = read_directory(data, DIRECTORY_CERTIFICATES)
    digest = hashlib.new(algorithm)
    digest.update(data[:checksum])
    digest.update(data[checksum + 4 : entry])
    digest.update(data[entry + 8 : table])
    return digest.digest()


def signed_content(signed):
    """The SpcIndirectDataContent's contents (what its signed digest is of)
    and the file digest it holds, with that digest's algorithm."""
    content = signed["encap_content_info"]["content"].parsed
    if not isinstance(content, core.Sequence) or len(content) != 2:
        raise Unreadable("the signed content is no SpcIndirectDataContent")
    file_digest_info = algos.DigestInfo.load(content[1].dump())
    return (
        content.contents,
        file_digest_info["digest_algorithm"]["algorithm"].native,
        file_digest_info["digest"].native,
    )


def check(data):
    """Raises Mismatch, naming what differs, unless the signature matches."""
    signed = read_signature(data)
    body, algorithm, signed_digest = signed_content(signed)
    if algorithm not in DIGESTS:
        raise Unreadable(f"a file digest in {algorithm}")
    if file_digest(data, algorithm) != signed_digest:
        raise Mismatch("the file's digest is not the one signed: the file changed after signing")
    signer = signed["signer_infos"][0]
    attributes = signer["signed_attrs"]
    digests = [a["values"][0].native for a in attributes if a["type"].native == "message_digest"]
    attribute_algorithm = signer["digest_algorithm"]["algorithm"].native
    if attribute_algorithm not in DIGESTS:
        raise Unreadable(f"signed attributes in {attribute_algorithm}")
    if digests != [hashlib.new(attribute_algorithm, body).digest()]:
        raise Mismatch("the signed attributes do not hold the digest of the signed content")
    certificate = signer_certificate(signed, signer)
    if certificate is None:
        raise Mismatch("the signer's certificate is not in the signature")
    key = load_der_x509_certificate(certificate.dump()).public_key()
    # The signature is over the attributes as a SET OF, whatever tag they
    # carry in the signer's record.
    message = bytes([0x31]) + attributes.dump()[1:]
    hashed = DIGESTS[attribute_algorithm]()
    try:
        if isinstance(key, rsa.RSAPublicKey):
            key.verify(signer["signature"].native, message, padding.PKCS1v15(), hashed)
        elif isinstance(key, ec.EllipticCurvePublicKey):
            key.verify(signer["signature"].native, message, ec.ECDSA(hashed))
        else:
            raise Unreadable("a signer's key that is neither RSA nor EC")
    except InvalidSignature as error:
        raise Mismatch("the signer's key did not sign the signed attributes") from error


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        with open(sys.argv[1], "rb") as stream:
            check(stream.read())
    except (OSError, Unreadable, ValueError) as error:
        print(f"no signature to check: {error}", file=sys.stderr)
        sys.exit(2)
    except Mismatch as error:
        print(f"mismatch: {error}")
        sys.exit(1)
    print("matches")


if __name__ == "__main__":
    main()
