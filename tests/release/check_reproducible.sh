#!/usr/bin/env bash
# check_reproducible.sh SOURCE WORK: two release builds of SOURCE, in two
# differently named folders below WORK, in different time zones and under
# different umasks, give the same launchers, ZIP and SHA256SUMS to the byte,
# and neither launcher names a build or source path; with SOURCE_DATE_EPOCH
# set, every entry of the ZIP carries that time.
set -euo pipefail

source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
build_release() {
  local folder=$1 zone=$2 mask=$3
  (
    umask "$mask"
    export TZ=$zone
    cmake --preset windows-release -S "$source_dir" -B "$work/$folder" >/dev/null
    cmake --build "$work/$folder" --target release >/dev/null
  )
}
# An even time, which a ZIP entry holds exactly; not the commit's.
export SOURCE_DATE_EPOCH=1700000000
build_release first UTC0 022
build_release second-with-a-longer-name XYZ-13:45 077
first="$work/first"
second="$work/second-with-a-longer-name"
zip="$first/$(cd "$first" && ls dplaunch-*-win32*.zip)"
times=$(python3 -c '
import sys, zipfile
print(sorted({entry.date_time for entry in zipfile.ZipFile(sys.argv[1]).infolist()}))' "$zip")
if [ "$times" != "[(2023, 11, 14, 22, 13, 20)]" ]; then
  echo "FAIL: the ZIP entries carry $times, not SOURCE_DATE_EPOCH's 2023-11-14 22:13:20" >&2
  exit 1
fi
for file in dplaunch.exe dplaunch-deploy.exe "$(cd "$first" && ls dplaunch-*-win32*.zip)" SHA256SUMS; do
  if ! cmp "$first/$file" "$second/$file"; then
    echo "FAIL: two builds differ in $file" >&2
    exit 1
  fi
done
for launcher in dplaunch.exe dplaunch-deploy.exe; do
  wide_texts=$(strings -a -el "$first/$launcher")
  for path in "$work" "$source_dir"; do
    if grep -aqF "$path" "$first/$launcher" || grep -qF "$path" <<<"$wide_texts"; then
      echo "FAIL: $launcher names $path" >&2
      exit 1
    fi
  done
done
echo "ok reproducible: $(tr '\n' ' ' <"$first/SHA256SUMS")"
rm -rf "$work"
