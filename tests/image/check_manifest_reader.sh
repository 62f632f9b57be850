#!/usr/bin/env bash
# check_manifest_reader.sh SOURCE TWO-LEVELS NO-MANIFEST: the manifest
# reader, and scripts/inspect with it, refuse a file whose manifest asks for
# two execution levels, or that has no manifest, rather than name a level.
set -euo pipefail

source_dir=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# expect_refused EXE REASON: exit 2, nothing on standard output, and REASON
# on standard error, from the reader and from inspect.
expect_refused() {
  local status=0 out err
  out=$(python3 -m dplaunch_tools.pe.manifest "$1" 2>"$errors") || status=$?
  err=$(cat "$errors")
  [ "$status" -eq 2 ] && [ -z "$out" ] || fail "the reader gave status $status and '$out' for $1"
  [ "$err" = "manifest: $1: $2" ] || fail "the reader said '$err' for $1"
  status=0
  out=$("$source_dir/scripts/inspect" "$1" 2>"$errors") || status=$?
  # A python3 without the signature modules hands inspect to Debian's, and
  # says so first.
  err=$(tail -n 1 "$errors")
  [ "$status" -eq 2 ] && [ -z "$out" ] || fail "inspect gave status $status and '$out' for $1"
  [ "$err" = "inspect: $1 is no launcher that can be read: $2" ] || fail "inspect said '$err' for $1"
}
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
expect_refused "$2" "2 requestedExecutionLevel elements in the manifest"
expect_refused "$3" "no manifest"
echo "ok manifest reader"
