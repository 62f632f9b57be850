"""The resources of a PE file, read from its bytes: the first resource of a
type, whatever its name and language, which the readers of the version
resource and the manifest build on."""

from dplaunch_tools.pe.file import (
    DIRECTORY_RESOURCES,
    Unreadable,
    file_offset,
    read_directory,
    unpack,
)

RT_VERSION = 16
RT_MANIFEST = 24
# What each type is called where a file lacks it.
NAMES = {RT_VERSION: "version resource", RT_MANIFEST: "manifest"}


def find_resource_section(data):
    """The resource directory's file offset, and what turns an address in
    it into a file offset."""
    rva, _ = read_directory(data, DIRECTORY_RESOURCES)
    if rva == 0:
        raise Unreadable("no resource section")
    base = file_offset(data, rva)
    return base, base - rva


def first_entry(data, table, wanted=None, kind=None):
    """The first entry of the directory TABLE, or the one WANTED; where
    there is none, the file has no resource of type KIND."""
    named, numbered = unpack("<HH", data, table + 12)
    for index in range(named + numbered):
        ident, target = unpack("<II", data, table + 16 + 8 * index)
        if wanted is None or ident == wanted:
            return target
    raise Unreadable(f"no {NAMES.get(kind, 'resource of its type')}")


def read_resource_data(data, resource_type):
    """The bytes of the first resource of RESOURCE_TYPE, whatever its name
    and language."""
    base, rva_to_raw = find_resource_section(data)
    level = first_entry(data, base, resource_type, resource_type)
    for _ in range(2):
        if not level & 0x80000000:
            raise Unreadable("bad resource directory")
        level = first_entry(data, base + (level & 0x7FFFFFFF), kind=resource_type)
    rva, size = unpack("<II", data, base + level)
    return data[rva + rva_to_raw : rva + rva_to_raw + size]
