#!/usr/bin/env bash
# check_package.sh BUILD EXE VERSION: the release ZIP holds the launcher,
# README.md and LICENSE at its root and nothing else, and its launcher is the
# very file that the other tests checked.
set -euo pipefail

build=$1
exe=$2
version=$3
zip="$build/dplaunch-$version-win32.zip"
rm -f "$zip"
(cd "$build" && cpack -G ZIP >/dev/null)
[ -f "$zip" ] || { echo "FAIL: no $zip" >&2; exit 1; }

unpacked="$build/package-check"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
listing=$(cd "$unpacked" && find . -mindepth 1 | sort | tr '\n' ' ')
if [ "$listing" != "./LICENSE ./README.md ./dplaunch.exe " ]; then
  echo "FAIL: the ZIP holds: $listing" >&2
  exit 1
fi
cmp "$unpacked/dplaunch.exe" "$exe" || { echo "FAIL: the packed launcher differs" >&2; exit 1; }
rm -rf "$unpacked"
echo "ok package: $zip"
