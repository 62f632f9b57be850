#!/usr/bin/env bash
# check_tools_release.sh FOLDER: the release of FOLDER, a build with
# the tools dpinst-amd64.exe and dpinst-x86.exe, cannot pass for the
# default: its ZIP's name carries the start of the names' digest, and both
# launchers' Comments name the tools last.
set -euo pipefail

folder=$1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --build "$folder" --target release >"$folder-release.log" 2>&1 ||
  fail "release: $(cat "$folder-release.log")"
digest=$(printf 'dpinst-amd64.exe\ndpinst-x86.exe' | sha256sum | cut -c1-8)
zips=$(cd "$folder" && ls ./*.zip)
[ "$zips" = "./dplaunch-1.0.0-win32-tools-$digest.zip" ] || fail "ZIPs: $zips"
grep -qF "dplaunch-1.0.0-win32-tools-$digest.zip" "$folder/SHA256SUMS" ||
  fail "SHA256SUMS: $(cat "$folder/SHA256SUMS")"
tools="64-bit tool: dpinst-amd64.exe; 32-bit tool: dpinst-x86.exe"
for launcher in dplaunch.exe:"execution level: requireAdministrator; waits for a key after a failure" \
  dplaunch-deploy.exe:"exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8"; do
  name=${launcher%%:*}
  comments=$(python3 -m dplaunch_tools.pe.version "$folder/$name" Comments)
  [ "$comments" = "${launcher#*:}; $tools" ] || fail "$name: Comments '$comments'"
done
echo "ok release of other tools: dplaunch-1.0.0-win32-tools-$digest.zip"
