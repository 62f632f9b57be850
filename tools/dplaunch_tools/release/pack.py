"""python3 -m dplaunch_tools.release.pack SOURCE ZIP SUMS FILE...: writes the
release ZIP with FILE... at its root, in the order given, and SUMS, the
sha256sum listing of the ZIP and of each launcher (the FILEs whose names end
in .exe), both beside the ZIP.

The ZIP has the same bytes whoever builds it, wherever and whenever: every
entry carries the source's own time (as the source_time module finds it), fixed
permissions and no owner or extra fields. A file that already holds what it
would be written with is kept as it is. A release that fails removes the
ZIP, SUMS and the launchers."""
import hashlib
import io
import os
import sys
import time
import zipfile

from dplaunch_tools.release.source_time import SourceTimeError, source_time

# The earliest time a ZIP entry can hold.
ZIP_EPOCH = 315532800


class ReleaseError(Exception):
    pass


def zip_entry(name, stamp):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(stamp)[:6])
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def file_sha256(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def select_launchers(files):
    return [path for path in files if path.endswith(".exe")]


def write_if_changed(path, data):
    """Writes DATA to PATH unless PATH holds it already, so a build of an
    unchanged tree keeps the release it made; written aside and renamed, so
    no half-made file ever has a final name."""
    try:
        with open(path, "rb") as stream:
            if stream.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path + ".partial", "wb") as stream:
        stream.write(data)
    os.replace(path + ".partial", path)


def pack(source, zip_path, sums_path, files):
    stamp = source_time(source)
    if stamp < ZIP_EPOCH:
        raise ReleaseError(f"the source's time {stamp} is before 1980, which a ZIP cannot hold")
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w") as archive:
        for path in files:
            with open(path, "rb") as stream:
                archive.writestr(
                    zip_entry(os.path.basename(path), stamp), stream.read(), compresslevel=9
                )
    write_if_changed(zip_path, packed.getvalue())
    sums = "".join(
        f"{file_sha256(path)}  {os.path.basename(path)}\n"
        for path in [zip_path] + select_launchers(files)
    )
    write_if_changed(sums_path, sums.encode("ascii"))


def main():
    source, zip_path, sums_path, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    try:
        pack(source, zip_path, sums_path, files)
    except (OSError, ValueError, ReleaseError, SourceTimeError) as error:
        # A failed release leaves nothing that could be shipped by mistake:
        # not its own pieces, not an earlier release, not the launcher.
        for path in [
            zip_path,
            zip_path + ".partial",
            sums_path,
            sums_path + ".partial",
        ] + select_launchers(files):
            if os.path.exists(path):
                os.remove(path)
        sys.exit(f"dplaunch: release failed: {error}; nothing left to ship")
    print(f"Release: {zip_path}")


main()
