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

from asn1crypto import cms

from dplaunch_tools.pe.file import (
    DIRECTORY_CERTIFICATES,
    Unreadable,
    read_directory,
    report_fields,
    unpack,
)

OPUS_INFO = "1.3.6.1.4.1.311.2.1.12"
# Unsigned attributes that hold a time-stamp: a PKCS#9 countersignature
# and Microsoft's RFC 3161 one.
TIMESTAMPS = {"1.2.840.113549.1.9.6", "1.3.6.1.4.1.311.3.3.1"}
# WIN_CERTIFICATE's revision 2 and its type for a PKCS#7 signature.
CERT_REVISION = 0x0200
CERT_TYPE_PKCS7 = 0x0002


def read_content_info(data):
    """The PKCS#7 ContentInfo that the file's certificate table holds."""
    offset, size = read_directory(data, DIRECTORY_CERTIFICATES)
    if size < 8 or offset + size > len(data):
        raise Unreadable("no certificate table")
    length, revision, kind = unpack("<IHH", data, offset)
    if revision != CERT_REVISION or kind != CERT_TYPE_PKCS7 or length > size or length <= 8:
        raise Unreadable("no Authenticode signature")
    return cms.ContentInfo.load(data[offset + 8 : offset + length])


def read_signature(data):
    """The signature's SignedData."""
    return read_content_info(data)["content"]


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
    unsigned = signer["unsigned_attrs"]
    stamped = unsigned.native is not None and any(a["type"].dotted in TIMESTAMPS for a in unsigned)
    info["timestamped"] = "yes" if stamped else "no"
    return info


if __name__ == "__main__":
    report_fields(read_info, "signature")
