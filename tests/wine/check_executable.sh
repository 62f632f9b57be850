#!/usr/bin/env bash
# check_executable.sh CHECK EXE: one check of the launcher file as built.
set -euo pipefail

check=$1
exe=$2
headers=$(i686-w64-mingw32-objdump -p "$exe")

Fail() {
  echo "FAIL $check: $*" >&2
  exit 1
}

case "$check" in
  i386-console)
    grep -q 'file format pei-i386' <<<"$headers" || Fail "not a PE for i386"
    grep -Eq '^Subsystem[[:space:]]+00000003' <<<"$headers" || Fail "not the console subsystem"
    ;;
  system-imports-only)
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort | tr '\n' ' ')
    [ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || Fail "imports from: $dlls"
    ;;
  probe-not-imported)
    # Imported, it would keep the program from loading on kernels without it.
    grep -q 'GetSystemWow64DirectoryW' <<<"$headers" && Fail "GetSystemWow64DirectoryW is imported"
    # Looked up by name at run time, so the name is in the file.
    grep -q 'GetSystemWow64DirectoryW' "$exe" || Fail "the looked-up name is missing"
    ;;
  aslr-and-dep)
    flags=$(sed -n 's/^DllCharacteristics[[:space:]]*//p' <<<"$headers")
    value=$((16#$flags))
    ((value & 0x40)) || Fail "DYNAMIC_BASE is off ($flags)"
    ((value & 0x100)) || Fail "NX_COMPAT is off ($flags)"
    ;;
  *)
    Fail "unknown check"
    ;;
esac
echo "ok $check"
