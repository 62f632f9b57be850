#!/usr/bin/env python3
"""pack_release.py SOURCE ZIP SUMS FILE...: writes the release ZIP with FILE...
at its root, in the order given, and SUMS, the sha256sum listing of the ZIP
and of each launcher (the FILEs whose names end in .exe), both beside the
ZIP.

The ZIP has the same bytes whoever builds it, wherever and whenever: every
entry carries the source's own time (SOURCE_DATE_EPOCH when set, else the
last commit's time of SOURCE), fixed permissions and no owner or extra
fields. A release that fails removes the ZIP, SUMS and the launchers."""
import hashlib
import os
import subprocess
import sys
import time
import zipfile

# The earliest time a ZIP entry can hold.
ZIP_EPOCH = 315532800


class ReleaseError(Exception):
    pass


def SourceTime(source):
    """The time every entry carries: SOURCE_DATE_EPOCH, else the last commit's
    time, from the file that `git archive` fills in for an archive, else from
    the checkout itself."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return int(epoch)
    with open(os.path.join(source, "cmake", "commit-time.txt"), encoding="ascii") as stream:
        recorded = stream.read().strip()
    if recorded.isdigit():
        return int(recorded)
    # A checkout of its own, not a folder inside some other one.
    try:
        top = subprocess.run(["git", "-C", source, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(source):
            result = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                    capture_output=True, text=True, check=True)
            return int(result.stdout.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        pass
    raise ReleaseError(
        "no commit time for the ZIP's entries: build from a git clone or from its "
        "`git archive`, or set SOURCE_DATE_EPOCH")


def Entry(name, stamp):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(stamp)[:6])
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def Sha256(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def Launchers(files):
    return [path for path in files if path.endswith(".exe")]


def Pack(source, zip_path, sums_path, files):
    stamp = SourceTime(source)
    if stamp < ZIP_EPOCH:
        raise ReleaseError(f"the source's time {stamp} is before 1980, which a ZIP cannot hold")
    # Written aside and renamed, so no half-made file ever has a final name.
    with zipfile.ZipFile(zip_path + ".partial", "w") as archive:
        for path in files:
            with open(path, "rb") as stream:
                archive.writestr(Entry(os.path.basename(path), stamp), stream.read(),
                                 compresslevel=9)
    os.replace(zip_path + ".partial", zip_path)
    with open(sums_path + ".partial", "w", encoding="ascii", newline="\n") as sums:
        for path in [zip_path] + Launchers(files):
            sums.write(f"{Sha256(path)}  {os.path.basename(path)}\n")
    os.replace(sums_path + ".partial", sums_path)


def main():
    source, zip_path, sums_path, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    try:
        Pack(source, zip_path, sums_path, files)
    except (OSError, ValueError, ReleaseError) as error:
        # A failed release leaves nothing that could be shipped by mistake:
        # not its own pieces, not an earlier release, not the launcher.
        for path in [zip_path, zip_path + ".partial", sums_path, sums_path + ".partial"] + \
                Launchers(files):
            if os.path.exists(path):
                os.remove(path)
        sys.exit(f"dplaunch: release failed: {error}; nothing left to ship")
    print(f"Release: {zip_path}")


main()
