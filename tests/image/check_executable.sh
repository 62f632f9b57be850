#!/usr/bin/env bash
# check_executable.sh CHECK EXE: one check of the launcher file as built.
set -euo pipefail

check=$1
exe=$2
headers=$(i686-w64-mingw32-objdump -p "$exe")

fail() {
  echo "FAIL $check: $*" >&2
  exit 1
}

case "$check" in
  i386-console)
    grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE for i386"
    grep -Eq '^Subsystem[[:space:]]+00000003' <<<"$headers" || fail "not the console subsystem"
    ;;
  system-imports-only)
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort | tr '\n' ' ')
    # No C runtime: the system's kernel alone.
    [ "$dlls" = "KERNEL32.dll " ] || fail "imports from: $dlls"
    ;;
  os-version)
    # Windows 2000 and XP refuse a file marked for a newer Windows.
    for field in MajorOSystemVersion MajorSubsystemVersion; do
      grep -Eq "^${field}[[:space:]]+4\$" <<<"$headers" || fail "$field is not 4"
    done
    for field in MinorOSystemVersion MinorSubsystemVersion; do
      grep -Eq "^${field}[[:space:]]+0\$" <<<"$headers" || fail "$field is not 0"
    done
    ;;
  pentium-instructions)
    # The plain Pentium has no CMOV (Pentium Pro), no SSE and no FCOMI.
    uses=$(i686-w64-mingw32-objdump -d "$exe" | grep -Ei '[[:space:]](cmov[a-z]*|f[u]?comi[p]?)[[:space:]]|%xmm' || true)
    [ -z "$uses" ] || fail "instructions newer than the Pentium:"$'\n'"$uses"
    ;;
  probe-not-imported)
    # Imported, any of them would keep the program from loading on kernels
    # without it; looked up by name at run time, so the name is in the file.
    # A launcher that waits for a key looks up the console's and user32's too.
    # A launcher that never waits is built without the wait, and none of
    # those names is in it.
    looked_up=(GetSystemWow64DirectoryW)
    wait_names=(GetConsoleWindow GetConsoleProcessList IsWindowVisible GetProcessWindowStation
      GetUserObjectInformationW)
    if [ "${DPLAUNCH_WAIT_FOR_KEY:?}" != never ]; then
      looked_up+=("${wait_names[@]}")
    else
      for name in "${wait_names[@]}"; do
        grep -aq "$name" "$exe" && fail "$name is in a launcher that never waits"
      done
    fi
    for name in "${looked_up[@]}"; do
      grep -q "$name" <<<"$headers" && fail "$name is imported"
      grep -aq "$name" "$exe" || fail "the looked-up name $name is missing"
    done
    ;;
  hardened-image)
    flags=$(sed -n 's/^DllCharacteristics[[:space:]]*//p' <<<"$headers")
    value=$((16#$flags))
    ((value & 0x40)) || fail "DYNAMIC_BASE is off ($flags)"
    ((value & 0x100)) || fail "NX_COMPAT is off ($flags)"
    ((value & 0x400)) || fail "NO_SEH is off ($flags)"
    ((value & 0x8000)) || fail "TERMINAL_SERVER_AWARE is off ($flags)"
    # Without relocations ASLR cannot move the image, whatever the flag says.
    image=$(sed -n 's/^Characteristics[[:space:]]*0x//p' <<<"$headers")
    ((16#$image & 0x1)) && fail "relocations stripped ($image)"
    relocations=$(sed -n 's/^Entry 5 [0-9a-f]* \([0-9a-f]*\) Base Relocation Directory.*/\1/p' <<<"$headers")
    ((16#${relocations:-0} != 0)) || fail "no base relocations"
    ;;
  no-seh-handler)
    # NO_SEH holds only if nothing links a frame into the handler chain at
    # fs:[0]; any access to it would be such a registration.
    uses=$(i686-w64-mingw32-objdump -d "$exe" | grep -E '%fs:0x0([^0-9a-fx]|$)' || true)
    [ -z "$uses" ] || fail "the code uses the SEH chain:"$'\n'"$uses"
    ;;
  imports-allowed)
    allowlist=$(dirname "$0")/allowed_imports.txt
    imports=$(awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }' <<<"$headers")
    [ -n "$imports" ] || fail "no imports read"
    unlisted=$(grep -vxFf <(awk '!/^#/ && NF >= 3 { print $1, $2 }' "$allowlist") <<<"$imports" || true)
    [ -z "$unlisted" ] ||
      fail "imports not in $(basename "$allowlist") (add each with the oldest Windows that exports it):"$'\n'"$unlisted"
    # And exactly this launcher's own: the wait's imports only where it
    # waits, the command line's only where it passes its arguments on.
    wanted=$(awk '!/^#/ && NF >= 3 { print $1, $2 }' "$allowlist")
    if [ "${DPLAUNCH_WAIT_FOR_KEY:?}" = never ]; then
      wanted=$(grep -vxE 'KERNEL32.dll (CompareStringW|FindClose|FindFirstFileW|FindNextFileW|FlushConsoleInputBuffer|FreeLibrary|GetShortPathNameW|GetTempPathW|LoadLibraryW|ReadConsoleInputW)' <<<"$wanted")
    fi
    if [ "${DPLAUNCH_FORWARD_ARGUMENTS:?}" = off ]; then
      wanted=$(grep -vxF 'KERNEL32.dll GetCommandLineW' <<<"$wanted")
    fi
    differ=$(diff <(sort <<<"$wanted") <(sort <<<"$imports") || true)
    [ -z "$differ" ] || fail "imports not this launcher's own (< wanted, > found):"$'\n'"$differ"
    ;;
  manifest)
    # The manifest is resource type 24, id 1: the entry after type 24 names
    # id 1.
    entry=$(grep -A2 'Entry: ID: 0x000018,' <<<"$headers" | sed -n 's/.*Entry: ID: \(0x[0-9a-f]*\),.*/\1/p' | sed -n 2p)
    [ "$entry" = 0x000001 ] || fail "no manifest as resource 24/1"
    level=${DPLAUNCH_EXECUTION_LEVEL:?}
    grep -aq "<requestedExecutionLevel level=\"$level\" uiAccess=\"false\"/>" "$exe" ||
      fail "no requestedExecutionLevel $level"
    for os in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
      4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
      8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
      grep -aq "<supportedOS Id=\"{$os}\"/>" "$exe" || fail "supportedOS $os missing"
    done
    ;;
  version-resource)
    grep -q 'Entry: ID: 0x000010,' <<<"$headers" || fail "no version resource"
    texts=$(strings -a -el "$exe")
    for field in FileDescription ProductName OriginalFilename LegalCopyright FileVersion \
      ProductVersion; do
      grep -qx "$field" <<<"$texts" || fail "no $field"
    done
    grep -qx "${DPLAUNCH_VERSION:?}" <<<"$texts" || fail "version $DPLAUNCH_VERSION missing"
    name=${DPLAUNCH_FILE_NAME:-dplaunch.exe}
    grep -qx "$name" <<<"$texts" || fail "OriginalFilename is not $name"
    # Words that make Windows take a program for a setup program.
    if grep -Eiq 'install|setup|update|patch' <<<"$texts"; then
      fail "a text holds a setup word: $(grep -Ei 'install|setup|update|patch' <<<"$texts")"
    fi
    ;;
  size)
    # A signature is the signer's, not the program's: the bound is for the
    # file without it.
    signature=$(sed -n 's/^Entry 4 [0-9a-f]* \([0-9a-f]*\) Security Directory.*/\1/p' <<<"$headers")
    size=$(($(stat -c %s "$exe") - 16#${signature:-0}))
    baseline=$(stat -c %s "${DPLAUNCH_BASELINE:?}")
    limit=${DPLAUNCH_SIZE_LIMIT:?}
    echo "$(basename "$exe") $size bytes; an empty program built the same way $baseline bytes"
    ((size <= limit)) || fail "$size bytes, over the $limit bytes it may take"
    ;;
  *)
    fail "unknown check"
    ;;
esac
echo "ok $check"
