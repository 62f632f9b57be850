#!/usr/bin/env python3
"""unicode_program_name.py PE NAME_FILE (-certs CERT -key KEY | -pkcs12 FILE):
rewrites the program name of PE's Authenticode signature, made by
osslsigncode, as the Unicode form of its SpcString: a BMPString holding the
UTF-16 text of NAME_FILE (UTF-8), as Windows' own signing tool writes it.
The signing tool stores the ASCII form, whose bytes Windows takes one letter
each, so any letter beyond ASCII would reach the elevation prompt garbled.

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

OPUS_INFO = "1.3.6.1.4.1.311.2.1.12"
# WIN_CERTIFICATE's revision 2 and its type for a PKCS#7 signature.
CERT_REVISION = 0x0200
CERT_TYPE_PKCS7 = 0x0002
PE32_MAGIC = 0x10B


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
    entry, the table's file offset and size)."""
    if image[:2] != b"MZ" or len(image) < 0x40:
        raise SignatureError("not a PE file")
    header = struct.unpack_from("<I", image, 0x3C)[0]
    if image[header : header + 4] != b"PE\0\0":
        raise SignatureError("not a PE file")
    optional = header + 24
    if struct.unpack_from("<H", image, optional)[0] != PE32_MAGIC:
        raise SignatureError("not a 32-bit PE file")
    checksum = optional + 64
    entry = optional + 96 + 4 * 8
    offset, size = struct.unpack_from("<II", image, entry)
    if size == 0 or offset + size != len(image):
        raise SignatureError("the signature is not the file's last part")
    return checksum, entry, offset, size


def read_signature(image, offset, size):
    length, revision, kind = struct.unpack_from("<IHH", image, offset)
    if revision != CERT_REVISION or kind != CERT_TYPE_PKCS7 or length > size or length <= 8:
        raise SignatureError("the certificate table holds no Authenticode signature")
    return cms.ContentInfo.load(image[offset + 8 : offset + length])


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


def signer_certificate(signed_data, signer):
    identifier = signer["sid"]
    for choice in signed_data["certificates"]:
        certificate = choice.chosen
        if (
            identifier.name == "issuer_and_serial_number"
            and certificate.issuer == identifier.chosen["issuer"]
            and certificate.serial_number == identifier.chosen["serial_number"].native
        ):
            return certificate
    raise SignatureError("the signature does not hold its signer's certificate")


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


def pe_checksum(image, checksum_offset):
    total = 0
    words = len(image) // 2
    for (word,) in struct.iter_unpack("<H", image[: words * 2]):
        total += word
    if len(image) % 2:
        total += image[-1]
    # The checksum field itself counts as zero.
    total -= struct.unpack_from("<H", image, checksum_offset)[0]
    total -= struct.unpack_from("<H", image, checksum_offset + 2)[0]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def rewrite(image, name, credentials):
    checksum, entry, offset, size = find_certificate_table(image)
    info = read_signature(image, offset, size)
    signed_data = info["content"]
    if len(signed_data["signer_infos"]) != 1:
        raise SignatureError("the signature has more than one signer")
    signer = signed_data["signer_infos"][0]
    if signer["digest_algorithm"]["algorithm"].native != "sha256":
        raise SignatureError("the signature's digest is not SHA-256")
    attributes = rename_program(signer, name)
    signature = sign(load_key(credentials), attributes)
    check_signature(signer_certificate(signed_data, signer), attributes, signature)
    # Stored under the implicit tag [0]; signed under SET's own.
    signer["signed_attrs"] = cms.CMSAttributes.load(attributes)
    signer["signature"] = signature
    return replace_signature(image, checksum, entry, offset, info)


def replace_signature(image, checksum, entry, offset, info):
    """IMAGE with the signature INFO in place of its own, at the end where
    the certificate table stands, and its checksum made anew."""
    blob = info.dump()
    padded = blob + b"\0" * (-len(blob) % 8)
    table = struct.pack("<IHH", 8 + len(padded), CERT_REVISION, CERT_TYPE_PKCS7) + padded
    result = bytearray(image[:offset] + table)
    struct.pack_into("<II", result, entry, offset, len(table))
    struct.pack_into("<I", result, checksum, pe_checksum(result, checksum))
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
