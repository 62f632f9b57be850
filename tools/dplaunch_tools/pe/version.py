"""python3 -m dplaunch_tools.pe.version EXE [FIELD]: the string fields of EXE's version
resource, read from the file itself: as a JSON object, or FIELD's text
alone (UTF-8, exactly as stored). Exits 1 when FIELD is not there, 2 when
EXE has no version resource that can be read."""

from dplaunch_tools.pe.file import Unreadable, report_fields, unpack
from dplaunch_tools.pe.resources import RT_VERSION, read_resource_data


def read_version_data(data):
    return read_resource_data(data, RT_VERSION)


def read_block(data, offset):
    """(key, value text or None, children offset, end) of the block at offset."""
    length, value_length, kind = unpack("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise Unreadable("unterminated key")
    key = data[offset + 6 : key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value = None
    if kind == 1:
        raw = data[value_at : value_at + 2 * value_length]
        value = raw.decode("utf-16-le", "surrogatepass").rstrip("\0")
        value_at += 2 * value_length
    else:
        value_at += value_length
    return key, value, (value_at + 3) & ~3, end


def read_children(data, start, end):
    offset = start
    while offset < end:
        block = read_block(data, offset)
        yield block
        offset = (block[3] + 3) & ~3


def read_strings(data):
    version = read_version_data(data)
    key, _, first_child, end = read_block(version, 0)
    if key != "VS_VERSION_INFO":
        raise Unreadable("no VS_VERSION_INFO")
    strings = {}
    for name, _, tables, table_end in read_children(version, first_child, end):
        if name != "StringFileInfo":
            continue
        for _, _, entries, entries_end in read_children(version, tables, table_end):
            for field, text, _, _ in read_children(version, entries, entries_end):
                strings[field] = text or ""
    return strings


if __name__ == "__main__":
    report_fields(read_strings, "version resource")
