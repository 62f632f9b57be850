"""check_guide_sizes.py GUIDE EXE...: the sizes that the package author's
guide states for a default build ("A and B KiB in a default build") are
the sizes of the launchers EXE..., in that order, in KiB."""

import os
import re
import sys

STATED = re.compile(r"(\d+(?:\.\d+)?) and (\d+(?:\.\d+)?)\s+KiB in a default build")


def main():
    guide, launchers = sys.argv[1], sys.argv[2:]
    with open(guide, encoding="utf-8") as stream:
        found = STATED.search(stream.read())
    if not found:
        sys.exit(f"{guide} states no sizes of a default build")
    built = [os.path.getsize(path) / 1024 for path in launchers]
    stated = [float(size) for size in found.groups()]
    if stated != built:
        sys.exit(f"{guide} states {stated} KiB; the launchers are {built} KiB")
    print(f"ok {guide}: {', '.join(f'{size:g}' for size in built)} KiB")


if __name__ == "__main__":
    main()
