#!/usr/bin/env python3
"""pack_release.py SOURCE ZIP SUMS FILE...: writes the release ZIP with FILE...
at its root, in the order given, and SUMS, the sha256sum listing of the ZIP
and the first FILE, both beside the ZIP.

The ZIP has the same bytes whoever builds it, wherever and whenever: every
entry carries the source's own time (SOURCE_DATE_EPOCH when set, else the
last commit's time of SOURCE), fixed permissions and no owner or extra
fields."""
import hashlib
import os
import subprocess
import sys
import time
import zipfile

# The earliest time a ZIP entry can hold.
ZIP_EPOCH = 315532800


def SourceTime(source):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return int(epoch)
    try:
        result = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                capture_output=True, text=True, check=True)
        return int(result.stdout.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        # Not a checkout: one fixed time rather than the clock's.
        return ZIP_EPOCH


def Entry(name, stamp):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(max(stamp, ZIP_EPOCH))[:6])
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def Sha256(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def main():
    source, zip_path, sums_path, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    stamp = SourceTime(source)
    # Written aside and renamed, so a failed run leaves no half-made ZIP.
    partial = zip_path + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for path in files:
            with open(path, "rb") as stream:
                archive.writestr(Entry(os.path.basename(path), stamp), stream.read(),
                                 compresslevel=9)
    os.replace(partial, zip_path)
    with open(sums_path + ".partial", "w", encoding="ascii", newline="\n") as sums:
        for path in (zip_path, files[0]):
            sums.write(f"{Sha256(path)}  {os.path.basename(path)}\n")
    os.replace(sums_path + ".partial", sums_path)
    print(f"Release: {zip_path}")


main()
