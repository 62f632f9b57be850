"""The one reader of a PE file's Authenticode signature, which the signing
step, its checks and scripts/inspect build on.

python3 -m dplaunch_tools.signing.signature EXE [FIELD] prints what EXE's
signature says, read from the file's own certificate table: as a JSON
object, or FIELD's text alone (UTF-8, exactly as stored). The fields: signer
(the signing certificate's subject), program_name and program_name_form (the
SpcString form it is stored in: "unicode", the BMPString that Windows shows
as written, or "ascii", whose bytes Windows takes one letter each),
program_name_bytes (the stored bytes, in hexadecimal), url, signing_time
(UTC, ISO 8601) and timestamped ("yes" or "no"). Exits 1 when FIELD is not
there, 2 when EXE carries no signature that can be read. Needs Python's
asn1crypto (Debian's python3-asn1crypto)."""

import contextlib

from asn1crypto import cms, core

from dplaunch_tools.pe.file import (
    DIRECTORY_CERTIFICATES,
    Unreadable,
    read_directory,
    report_fields,
    unpack,
)
from dplaunch_tools.signing import der

OPUS_INFO = "1.3.6.1.4.1.311.2.1.12"
# Unsigned attributes that hold a time-stamp: a PKCS#9 countersignature
# and Microsoft's RFC 3161 one.
TIMESTAMPS = {"1.2.840.113549.1.9.6", "1.3.6.1.4.1.311.3.3.1"}
# WIN_CERTIFICATE's revision 2 and its type for a PKCS#7 signature.
CERT_REVISION = 0x0200
CERT_TYPE_PKCS7 = 0x0002
SIGNED_DATA = "1.2.840.113549.1.7.2"
# A SignerInfo's unsignedAttrs, [1] IMPLICIT SET OF.
UNSIGNED_ATTRIBUTES = 0xA1
# A certificate table's entries start on 8-byte boundaries.
ALIGNMENT = 8


@contextlib.contextmanager
def reading(what):
    """Turns a failure of the libraries that read WHAT into Unreadable, in
    this program's words: theirs name their own types and codecs."""
    try:
        yield
    except Unreadable:
        raise
    except Exception as error:  # they raise errors of many kinds
        if type(error).__module__.startswith("dplaunch_tools"):
            raise
        raise Unreadable(f"its {what} cannot be read") from error


def read_blob(data):
    """The signature's bytes in the file's certificate table, which it
    fills but for the padding to the table's end."""
    offset, size = read_directory(data, DIRECTORY_CERTIFICATES)
    if size < 8 or offset + size > len(data):
        raise Unreadable("no certificate table")
    length, revision, kind = unpack("<IHH", data, offset)
    if revision != CERT_REVISION or kind != CERT_TYPE_PKCS7 or length > size or length <= 8:
        raise Unreadable("no Authenticode signature")
    if size - length >= ALIGNMENT or any(data[offset + length : offset + size]):
        raise Unreadable("the certificate table holds more than its signature")
    return data[offset + 8 : offset + length]


def read_content_info(data):
    """The PKCS#7 ContentInfo that the file's certificate table holds, read
    strictly: the signature is DER to its last byte but for what it does
    not sign, the unsigned attributes, and only padding follows it."""
    blob = read_blob(data)
    _, values = read_unsigned_attributes(blob)
    end = der.check_element(blob, set(values))
    # Padding up to the next boundary, of any bytes, as osslsigncode and
    # Windows by default take it.
    if len(blob) - end >= ALIGNMENT:
        raise Unreadable("the signature is followed by more bytes than pad it")
    with reading("structure"):
        info = cms.ContentInfo.load(blob[:end], strict=True)
        if info["content_type"].dotted != SIGNED_DATA:
            raise Unreadable("the signature is no PKCS#7 SignedData")
    return info


def read_unsigned_attributes(blob):
    """(the type of each of the signers' unsigned attributes, in DER; the
    offset of each of their values) in the signature BLOB. They hold a
    time-stamp, a signature of its own, which verifiers read apart and
    pass over where it is damaged: so a value is read no further than its
    own tag and length."""
    types, values = [], []
    _, start, end = der.read_header(blob, 0, len(blob))
    # ContentInfo: contentType, [0] SignedData.
    parts = der.read_children(blob, start, end)
    if len(parts) != 2:
        return types, values
    signed = der.read_children(blob, parts[1][2], parts[1][3])
    if len(signed) != 1:
        return types, values
    # SignedData: ..., signerInfos, the last.
    fields = der.read_children(blob, signed[0][2], signed[0][3])
    if not fields:
        return types, values
    for signer in der.read_children(blob, fields[-1][2], fields[-1][3]):
        signer_fields = der.read_children(blob, signer[2], signer[3])
        if not signer_fields or signer_fields[-1][0] != UNSIGNED_ATTRIBUTES:
            continue
        _, _, start, end = signer_fields[-1]
        # Each a SEQUENCE of its type and a SET OF its values.
        for attribute in der.read_children(blob, start, end):
            parts = der.read_children(blob, attribute[2], attribute[3])
            if len(parts) != 2:
                continue
            types.append(blob[parts[0][2] : parts[0][3]])
            values += [
                value[1] for value in der.read_children(blob, parts[1][2], parts[1][3], True)
            ]
    return types, values


def read_signature(data):
    """The signature's SignedData."""
    with reading("structure"):
        return read_content_info(data)["content"]


def read_encapsulated(signed):
    """SIGNED's signed content, as PKCS#7 holds it, whatever version SIGNED
    gives: a library reads that content by the version, which verifiers
    pass over."""
    with reading("signed content"):
        contents = signed.contents
        children = der.read_children(contents)
        if len(children) < 4:
            raise Unreadable("the SignedData lacks its parts")
        _, offset, _, end = children[2]
        return cms.ContentInfo.load(contents[offset:end], strict=True)


def read_elements(der):
    """(tag byte, contents) of each DER element in der, walked by hand: the
    SpcString's form is in its tag, which a library would hide."""
    offset = 0
    while offset < len(der):
        tag, length = der[offset], der[offset + 1]
        offset += 2
        if length & 0x80:
            count = length & 0x7F
            length = int.from_bytes(der[offset : offset + count], "big")
            offset += count
        yield tag, der[offset : offset + length]
        offset += length


def read_opus_info(value, info):
    ((tag, sequence),) = read_elements(value)
    if tag != 0x30:
        raise Unreadable("SpcSpOpusInfo is not a SEQUENCE")
    for tag, contents in read_elements(sequence):
        ((inner, text),) = read_elements(contents)
        if tag == 0xA0:
            # SpcString: [0] BMPString (UTF-16, big-endian) or [1] IA5String.
            if inner == 0x80:
                info["program_name_form"] = "unicode"
                info["program_name"] = text.decode("utf-16-be", "surrogatepass")
            elif inner == 0x81:
                info["program_name_form"] = "ascii"
                info["program_name"] = text.decode("latin-1")
            else:
                raise Unreadable(f"SpcString with tag {inner:#x}")
            info["program_name_bytes"] = text.hex()
        elif tag == 0xA1 and inner == 0x80:
            info["url"] = text.decode("latin-1")


def signer_certificate(signed, signer):
    """The certificate in SIGNED that SIGNER names by issuer and serial
    number, or None."""
    identifier = signer["sid"]
    if identifier.name != "issuer_and_serial_number":
        return None
    for choice in signed["certificates"]:
        certificate = choice.chosen
        if (
            certificate.issuer == identifier.chosen["issuer"]
            and certificate.serial_number == identifier.chosen["serial_number"].native
        ):
            return certificate
    return None


def read_info(data):
    with reading("signer's record"):
        return read_fields(data)


def read_fields(data):
    signed = read_signature(data)
    signer = signed["signer_infos"][0]
    info = {}
    certificate = signer_certificate(signed, signer)
    if certificate is not None:
        info["signer"] = certificate.subject.human_friendly
    for attribute in signer["signed_attrs"]:
        kind = attribute["type"].dotted
        if kind == OPUS_INFO:
            read_opus_info(attribute["values"][0].dump(), info)
        elif attribute["type"].native == "signing_time":
            info["signing_time"] = attribute["values"][0].native.strftime("%Y-%m-%dT%H:%M:%SZ")
    stamps = {core.ObjectIdentifier(dotted).contents for dotted in TIMESTAMPS}
    kinds, _ = read_unsigned_attributes(read_blob(data))
    stamped = any(kind in stamps for kind in kinds)
    info["timestamped"] = "yes" if stamped else "no"
    return info


if __name__ == "__main__":
    report_fields(read_info, "signature")
