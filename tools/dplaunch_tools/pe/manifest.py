"""python3 -m dplaunch_tools.pe.manifest EXE: the execution level that EXE's manifest asks
Windows for (requestedExecutionLevel's level), read from the file itself.
Exits 2 when EXE has no manifest that names one."""
import sys
import xml.etree.ElementTree as ElementTree

from dplaunch_tools.pe.file import Unreadable
from dplaunch_tools.pe.resources import RT_MANIFEST, read_resource_data

TRUST_INFO = "{urn:schemas-microsoft-com:asm.v3}"


def read_level(data):
    manifest = read_resource_data(data, RT_MANIFEST)
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        # Expat's own words name its states, not what a reader can find.
        line, column = error.position
        raise Unreadable(
            f"a manifest that is no XML (from line {line}, column {column + 1})"
        ) from error
    levels = [
        element.get("level", "")
        for element in root.iter()
        if element.tag in (TRUST_INFO + "requestedExecutionLevel", "requestedExecutionLevel")
    ]
    if len(levels) != 1:
        raise Unreadable(f"{len(levels)} requestedExecutionLevel elements in the manifest")
    return levels[0]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        with open(sys.argv[1], "rb") as stream:
            level = read_level(stream.read())
    except (OSError, Unreadable, ValueError) as error:
        print(f"manifest: {sys.argv[1]}: {error}", file=sys.stderr)
        sys.exit(2)
    print(level)


if __name__ == "__main__":
    main()
