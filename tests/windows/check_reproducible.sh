#!/usr/bin/env bash
# check_reproducible.sh SOURCE WORK: two release builds of SOURCE in two
# differently named folders below WORK give the same bytes, and neither
# file names a build or source path.
set -euo pipefail

source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
for folder in first second-with-a-longer-name; do
  cmake --preset windows-release -S "$source_dir" -B "$work/$folder" >/dev/null
  cmake --build "$work/$folder" --target dplaunch >/dev/null
done
first="$work/first/dplaunch.exe"
second="$work/second-with-a-longer-name/dplaunch.exe"
if ! cmp "$first" "$second"; then
  echo "FAIL: two builds differ" >&2
  exit 1
fi
wide_texts=$(strings -a -el "$first")
for path in "$work" "$source_dir"; do
  if grep -aqF "$path" "$first" || grep -qF "$path" <<<"$wide_texts"; then
    echo "FAIL: the file names $path" >&2
    exit 1
  fi
done
rm -rf "$work"
echo "ok reproducible: $(sha256sum "$first" | cut -c1-16)"
