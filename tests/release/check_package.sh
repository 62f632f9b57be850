#!/usr/bin/env bash
# check_package.sh BUILD ZIP: the release ZIP, made in BUILD, holds both
# launchers, README.md and LICENSE at its root, in that order, and nothing
# else, its
# launchers are the very files that the other tests checked, its entries
# carry no owner or other extra fields, and SHA256SUMS beside it checks the
# ZIP and each launcher.
set -euo pipefail

build=$1
zip=$2
rm -f "$zip" "$build/SHA256SUMS"
cmake --build "$build" --target release >/dev/null
[ -f "$zip" ] || { echo "FAIL: no $zip" >&2; exit 1; }

unpacked="$build/package-check"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
listing=$(cd "$unpacked" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
if [ "$listing" != "./LICENSE ./README.md ./dplaunch-deploy.exe ./dplaunch.exe " ]; then
  echo "FAIL: the ZIP holds: $listing" >&2
  exit 1
fi
for launcher in dplaunch.exe dplaunch-deploy.exe; do
  cmp "$unpacked/$launcher" "$build/$launcher" ||
    { echo "FAIL: the packed $launcher differs" >&2; exit 1; }
done
rm -rf "$unpacked"

python3 - "$zip" <<'PYTHON'
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    if info.extra or info.external_attr != 0o100644 << 16:
        sys.exit(f"FAIL: {info.filename} has extra fields {info.extra!r} or mode {info.external_attr:#x}")
PYTHON

# The entries in the documented order, read from the ZIP's own bytes: the
# local headers one after the other, and the central directory.
python3 - "$zip" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], "rb").read()
want = ["dplaunch.exe", "dplaunch-deploy.exe", "README.md", "LICENSE"]
local, offset = [], 0
while data[offset:offset + 4] == b"PK\x03\x04":
    size, name_length, extra_length = struct.unpack_from("<I4xHH", data, offset + 18)
    local.append(data[offset + 30:offset + 30 + name_length].decode("ascii"))
    offset += 30 + name_length + extra_length + size
end = data.rindex(b"PK\x05\x06")
count, _, directory = struct.unpack_from("<HII", data, end + 10)
central, offset = [], directory
for _ in range(count):
    assert data[offset:offset + 4] == b"PK\x01\x02", "no central directory entry"
    name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, offset + 28)
    central.append(data[offset + 46:offset + 46 + name_length].decode("ascii"))
    offset += 46 + name_length + extra_length + comment_length
if local != want or central != want:
    sys.exit(f"FAIL: the ZIP's entries are {local} (central directory {central}), not {want}")
PYTHON

sums=$(cat "$build/SHA256SUMS")
expected=("$(basename "$zip")" dplaunch.exe dplaunch-deploy.exe)
[ "$(awk '{ print $2 }' <<<"$sums" | tr '\n' ' ')" = "${expected[*]} " ] ||
  { echo "FAIL: SHA256SUMS lists: $sums" >&2; exit 1; }
(cd "$build" && sha256sum --check --strict --quiet SHA256SUMS) ||
  { echo "FAIL: SHA256SUMS does not check" >&2; exit 1; }
echo "ok package: $zip"
