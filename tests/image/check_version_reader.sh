#!/usr/bin/env bash
# check_version_reader.sh EXE: the version reader, on EXE, a program
# whose version resource comes after resources of other types, gives each
# field's text exactly, to the byte, and the whole as JSON.
set -euo pipefail

exe=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
got=$(python3 -m dplaunch_tools.pe.version "$exe" ProductName | od -An -tx1 | tr -d ' \n')
# "Resources é first" in UTF-8, and nothing after it.
want=$(printf 'Resources \xc3\xa9 first' | od -An -tx1 | tr -d ' \n')
[ "$got" = "$want" ] || fail "ProductName read as the bytes $got"
json=$(python3 -m dplaunch_tools.pe.version "$exe")
[ "$json" = $'{\n "ProductName": "Resources \u00e9 first",\n "Comments": "exit status: tool"\n}' ] ||
  fail "the fields read as: $json"
status=0
python3 -m dplaunch_tools.pe.version "$exe" FileDescription >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "a field that is not there gave status $status"
echo "ok version reader"
