"""python3 -m dplaunch_tools.signing.program_name PE NAME_FILE (-certs CERT
-key KEY | -pkcs12 FILE): rewrites the program name of PE's Authenticode
signature, made by osslsigncode, as the Unicode form of its SpcString: a
BMPString holding the UTF-16 text of NAME_FILE (UTF-8), as Windows' own
signing tool writes it. The signing tool stores the ASCII form, whose bytes
Windows takes one letter each, so any letter beyond ASCII would reach the
elevation prompt garbled.

Only the one field changes: the signed attributes are made again in DER
order and signed again with the same key (its password, if any, from
DPLAUNCH_SIGN_PASSWORD), the new signature is checked against the signer's
certificate, and the PE's certificate table and checksum follow. The same
input gives the same bytes: an RSA signature of the same bytes does not
vary. PE is replaced only when all of this succeeded."""
import os
import struct
import sys

from asn1crypto import cms, core
from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa
from cryptography.hazmat.primitives.serialization import pkcs12

from dplaunch_tools.pe import file as pe_file
from dplaunch_tools.signing import signature as pe_signature

OPUS_INFO = "1.3.6.1.4.1.311.2.1.12"


class SignatureError(Exception):
    pass


class SpcString(core.Choice):
    _alternatives = [
        ("unicode", core.BMPString, {"implicit": 0}),
        ("ascii", core.IA5String, {"implicit": 1}),
    ]


class SpcLink(core.Choice):
    _alternatives = [
        ("url", core.IA5String, {"implicit": 0}),
        ("moniker", core.Any, {"implicit": 1}),
        ("file", SpcString, {"explicit": 2}),
    ]


class SpcSpOpusInfo(core.Sequence):
    _fields = [
        ("program_name", SpcString, {"explicit": 0, "optional": True}),
        ("more_info", SpcLink, {"explicit": 1, "optional": True}),
    ]


class OpusInfoValues(core.SetOf):
    _child_spec = SpcSpOpusInfo


class OpusInfoAttribute(core.Sequence):
    _fields = [("type", core.ObjectIdentifier), ("values", OpusInfoValues)]


def find_certificate_table(image):
    """(header offset of the checksum, of the certificate table's directory
    entry, and the table's file offset), where the table is the file's last
    part."""
    try:
        _, magic = pe_file.optional_header(image)
        entry = pe_file.directory_entry(image, pe_file.DIRECTORY_CERTIFICATES)
        offset, size = pe_file.read_directory(image, pe_file.DIRECTORY_CERTIFICATES)
    except pe_file.Unreadable as error:
        raise SignatureError("not a PE file") from error
    if magic != pe_file.PE32_MAGIC:
        raise SignatureError("not a 32-bit PE file")
    if size == 0 or offset + size != len(image):
        raise SignatureError("the signature is not the file's last part")
    return pe_file.checksum_field(image), entry, offset


def read_signature(image):
    """The signature's ContentInfo, which is dumped again once changed."""
    try:
        return pe_signature.read_content_info(image)
    except pe_file.Unreadable as error:
        raise SignatureError("the certificate table holds no Authenticode signature") from error


def encode_set(encodings):
    """A SET OF in DER: its members in the order of their encodings."""
    return core.SetOf(contents=b"".join(sorted(encodings))).dump()


def rename_program(signer, name):
    """The signer's attributes with the program name NAME in Unicode form,
    in DER: the bytes to sign."""
    encodings = []
    found = False
    for attribute in signer["signed_attrs"]:
        if attribute["type"].dotted != OPUS_INFO:
            encodings.append(attribute.dump())
            continue
        found = True
        opus = SpcSpOpusInfo.load(attribute["values"][0].dump())
        info = {"program_name": SpcString(name="unicode", value=name)}
        if opus["more_info"].native is not None:
            info["more_info"] = opus["more_info"]
        encodings.append(
            OpusInfoAttribute(
                {
                    "type": OPUS_INFO,
                    "values": [SpcSpOpusInfo(info)],
                }
            ).dump()
        )
    if not found:
        raise SignatureError("the signature has no program name to rewrite")
    return encode_set(encodings)


def read_password():
    password = os.environ.get("DPLAUNCH_SIGN_PASSWORD")
    return None if password is None else password.encode("utf-8")


def load_key(credentials):
    password = read_password()
    if len(credentials) == 2 and credentials[0] == "-pkcs12":
        with open(credentials[1], "rb") as stream:
            key, _, _ = pkcs12.load_key_and_certificates(stream.read(), password or b"")
        return key
    if len(credentials) == 4 and credentials[0] == "-certs" and credentials[2] == "-key":
        with open(credentials[3], "rb") as stream:
            data = stream.read()
        for load in (serialization.load_pem_private_key, serialization.load_der_private_key):
            try:
                return load(data, password)
            except TypeError:
                # A password given for a key that has none.
                return load(data, None)
            except ValueError:
                continue
        raise SignatureError(f"cannot read the key {credentials[3]}")
    raise SignatureError("credentials: -certs CERT -key KEY or -pkcs12 FILE")


def sign(key, data):
    if isinstance(key, rsa.RSAPrivateKey):
        return key.sign(data, padding.PKCS1v15(), hashes.SHA256())
    if isinstance(key, ec.EllipticCurvePrivateKey):
        return key.sign(data, ec.ECDSA(hashes.SHA256()))
    raise SignatureError("the key is neither RSA nor EC")


def check_signature(certificate, data, signature):
    public = serialization.load_der_public_key(certificate.public_key.dump())
    try:
        if isinstance(public, rsa.RSAPublicKey):
            public.verify(signature, data, padding.PKCS1v15(), hashes.SHA256())
        else:
            public.verify(signature, data, ec.ECDSA(hashes.SHA256()))
    except InvalidSignature as error:
        raise SignatureError("the key is not the signing certificate's") from error


def rewrite(image, name, credentials):
    checksum, entry, offset = find_certificate_table(image)
    info = read_signature(image)
    signed_data = info["content"]
    if len(signed_data["signer_infos"]) != 1:
        raise SignatureError("the signature has more than one signer")
    signer = signed_data["signer_infos"][0]
    if signer["digest_algorithm"]["algorithm"].native != "sha256":
        raise SignatureError("the signature's digest is not SHA-256")
    attributes = rename_program(signer, name)
    signature = sign(load_key(credentials), attributes)
    certificate = pe_signature.signer_certificate(signed_data, signer)
    if certificate is None:
        raise SignatureError("the signature does not hold its signer's certificate")
    check_signature(certificate, attributes, signature)
    # Stored under the implicit tag [0]; signed under SET's own.
    signer["signed_attrs"] = cms.CMSAttributes.load(attributes)
    signer["signature"] = signature
    return replace_signature(image, checksum, entry, offset, info)


def replace_signature(image, checksum, entry, offset, info):
    """IMAGE with the signature INFO in place of its own, at the end where
    the certificate table stands, and its checksum made anew."""
    blob = info.dump()
    padded = blob + b"\0" * (-len(blob) % 8)
    header = struct.pack(
        "<IHH", 8 + len(padded), pe_signature.CERT_REVISION, pe_signature.CERT_TYPE_PKCS7
    )
    table = header + padded
    result = bytearray(image[:offset] + table)
    struct.pack_into("<II", result, entry, offset, len(table))
    struct.pack_into("<I", result, checksum, pe_file.compute_checksum(result))
    return bytes(result)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    path, name_file, credentials = sys.argv[1], sys.argv[2], sys.argv[3:]
    try:
        with open(name_file, "rb") as stream:
            name = stream.read().decode("utf-8")
        with open(path, "rb") as stream:
            image = stream.read()
        result = rewrite(image, name, credentials)
        with open(path + ".partial", "wb") as stream:
            stream.write(result)
        os.replace(path + ".partial", path)
    except (OSError, ValueError, SignatureError) as error:
        if os.path.exists(path + ".partial"):
            os.remove(path + ".partial")
        sys.exit(f"dplaunch: the signature's program name: {error}")


if __name__ == "__main__":
    main()
