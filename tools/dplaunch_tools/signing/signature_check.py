"""python3 -m dplaunch_tools.signing.signature_check EXE: whether EXE's
Authenticode signature still matches the file, read from its bytes: the
signature is DER to the byte; the digest of the file that it holds is the
file's own (its bytes but the checksum, the certificate table's directory
entry and the table itself); its algorithms are the ones it names for
each part; the signed attributes hold the digest of what is signed; the
signer's key signed those attributes; and the signer's certificate was
signed by its issuer's key, the issuer being in the signature or the
certificate its own issuer. Prints "matches" and exits 0, or prints what
differs and exits 1; exits 2 when EXE carries no signature that can be
read. Needs Python's asn1crypto and cryptography (Debian's
python3-asn1crypto and python3-cryptography)."""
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
from dplaunch_tools.signing.signature import (
    read_encapsulated,
    read_signature,
    reading,
    signer_certificate,
)

DIGESTS = {
    "sha1": hashes.SHA1,
    "sha256": hashes.SHA256,
    "sha384": hashes.SHA384,
    "sha512": hashes.SHA512,
}
# The algorithms a certificate may be signed in, with their digests.
CERTIFICATE_SIGNATURES = {
    "sha1_rsa": "sha1",
    "sha256_rsa": "sha256",
    "sha384_rsa": "sha384",
    "sha512_rsa": "sha512",
    "sha1_ecdsa": "sha1",
    "sha256_ecdsa": "sha256",
    "sha384_ecdsa": "sha384",
    "sha512_ecdsa": "sha512",
}
SPC_INDIRECT_DATA = "1.3.6.1.4.1.311.2.1.4"
NULL = b"\x05\x00"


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


def read_algorithm(identifier, names, what):
    """The name of the algorithm that IDENTIFIER names, one of NAMES, with
    no parameters or NULL ones, as the signature's algorithms have."""
    name = identifier["algorithm"].native
    if name not in names:
        raise Mismatch(f"{what} is in an algorithm it cannot be checked in ({name})")
    parameters = identifier["parameters"]
    if parameters.native is not None or parameters.dump() not in (b"", NULL):
        raise Mismatch(f"{what} names its algorithm with parameters it has none of")
    return name


def signed_content(signed):
    """The SpcIndirectDataContent's contents (what its signed digest is of)
    and the file digest it holds, with that digest's algorithm."""
    encapsulated = read_encapsulated(signed)
    if encapsulated["content_type"].dotted != SPC_INDIRECT_DATA:
        raise Mismatch("the signed content is no Authenticode content")
    content = encapsulated["content"].parsed
    if not isinstance(content, core.Sequence) or len(content) != 2:
        raise Unreadable("the signed content is no SpcIndirectDataContent")
    file_digest_info = algos.DigestInfo.load(content[1].dump(), strict=True)
    algorithm = read_algorithm(
        file_digest_info["digest_algorithm"], DIGESTS, "the file's signed digest"
    )
    return content.contents, algorithm, file_digest_info["digest"].native


def check_file_digest(data, signed):
    """The signed content's contents, once the file's digest is the one
    the signature holds."""
    body, algorithm, signed_digest = signed_content(signed)
    if file_digest(data, algorithm) != signed_digest:
        raise Mismatch("the file's digest is not the one signed: the file changed after signing")
    return body


def check_signer(signed, body):
    """The signer's certificate, once the signer's attributes hold the
    signed content's digest and its key signed them."""
    if len(signed["signer_infos"]) != 1:
        raise Mismatch("the signature has more than one signer, or none")
    signer = signed["signer_infos"][0]
    if signer["sid"].name != "issuer_and_serial_number":
        raise Mismatch("the signer is not named by its certificate's issuer and serial number")
    algorithm = read_algorithm(signer["digest_algorithm"], DIGESTS, "the signer's digest")
    named = [
        read_algorithm(identifier, DIGESTS, "a digest the signature names")
        for identifier in signed["digest_algorithms"]
    ]
    if algorithm not in named:
        raise Mismatch("the signer's digest is not one the signature names")
    attributes = signer["signed_attrs"]
    kinds = [attribute["type"].native for attribute in attributes]
    types = [a["values"].native for a in attributes if a["type"].native == "content_type"]
    if types != [[SPC_INDIRECT_DATA]]:
        raise Mismatch("the signed attributes do not name the signed content's type")
    digests = [a["values"].native for a in attributes if a["type"].native == "message_digest"]
    if kinds.count("message_digest") != 1 or digests != [[hashlib.new(algorithm, body).digest()]]:
        raise Mismatch("the signed attributes do not hold the digest of the signed content")
    certificate = signer_certificate(signed, signer)
    if certificate is None:
        raise Mismatch("the signer's certificate is not in the signature")
    # The signature's own algorithm is the key's, with the signer's digest:
    # what it names beside them is passed over, as verifiers do.
    key = load_der_x509_certificate(certificate.dump()).public_key()
    # The signature is over the attributes as a SET OF, whatever tag they
    # carry in the signer's record.
    message = bytes([0x31]) + attributes.dump()[1:]
    if not verify(key, signer["signature"].native, message, DIGESTS[algorithm]()):
        raise Mismatch("the signer's key did not sign the signed attributes")
    return certificate


def verify(key, signature, message, digest):
    """Whether KEY, RSA or EC, signed MESSAGE with SIGNATURE over DIGEST."""
    try:
        if isinstance(key, rsa.RSAPublicKey):
            key.verify(signature, message, padding.PKCS1v15(), digest)
        elif isinstance(key, ec.EllipticCurvePublicKey):
            key.verify(signature, message, ec.ECDSA(digest))
        else:
            raise Mismatch("the signature is by a key that is neither RSA nor EC")
    except InvalidSignature:
        return False
    return True


def check_issuer(signed, certificate):
    """Raises Mismatch unless the signer's certificate was signed by its
    issuer's key: a certificate in the signature whose subject is its
    issuer, or its own where it is its own issuer."""
    if (
        certificate["tbs_certificate"]["signature"].dump()
        != certificate["signature_algorithm"].dump()
    ):
        raise Mismatch("the signer's certificate names two algorithms for its own signature")
    issued = load_der_x509_certificate(certificate.dump())
    kind = read_algorithm(
        certificate["signature_algorithm"], CERTIFICATE_SIGNATURES, "the signer's certificate"
    )
    digest = DIGESTS[CERTIFICATE_SIGNATURES[kind]]()
    issuers = [
        choice.chosen
        for choice in signed["certificates"]
        if choice.name == "certificate" and choice.chosen.subject == certificate.issuer
    ]
    if not issuers:
        raise Mismatch(
            "the signer's certificate's issuer is not in the signature, so its signature "
            "cannot be checked"
        )
    for issuer in issuers:
        key = load_der_x509_certificate(issuer.dump()).public_key()
        if verify(key, issued.signature, issued.tbs_certificate_bytes, digest):
            return
    raise Mismatch("the signer's certificate was not signed by its issuer's key")


def check(data):
    """Raises Mismatch, naming what differs, unless the signature matches;
    Unreadable where it cannot be read."""
    signed = read_signature(data)
    with reading("signer's record"):
        body = check_file_digest(data, signed)
        certificate = check_signer(signed, body)
        check_issuer(signed, certificate)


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
