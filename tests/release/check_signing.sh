#!/usr/bin/env bash
# check_signing.sh SECTION SOURCE WORK VERSION PYTHON: release builds of
# SOURCE signed with throwaway certificates, made here, in WORK; PYTHON is
# the interpreter the build signs with. Each SECTION is a CTest test of its
# own, and all but the first two run side by side:
#   keys          the certificates and keys, in WORK/keys (WORK made afresh)
#   unsigned      the unsigned build the others are held against
#   pem           a signed launcher verifies and, with its signature
#                 removed, is the unsigned file to the byte; a second build
#                 signs nothing; the ZIP and SHA256SUMS hold the signed
#                 file. It stays at WORK/pem/dplaunch.exe for the Wine suite.
#   reproducible  a second signed release, elsewhere and later, is the
#                 first to the byte
#   branded       a branded build names its author in the signature in
#                 Unicode form, as given, and scripts/inspect says every
#                 line of it, also time-stamped by a PKCS#9
#                 countersignature made here; a tampered one fails inspect
#   stamped       an RFC 3161 time-stamp from a service of the test's
#   silent        a time-stamping service that never answers, and an
#                 interrupt of the build while the tool waits for it
#   pkcs12        PKCS#12 files, with a password and without; the password
#                 shows nowhere
#   refusals      a wrong password or key fails the build with one line
#   certificates  certificates that Windows would not take for code
#   step          the signing step alone leaves nothing it could not sign
#   stale         a failed release leaves no earlier one
#   renewed       renewed credentials, or a change of which, sign again
#   passwords     no terminal is ever asked for a password
#   packing       a packing that fails leaves nothing to ship
# Mistakes in the signing settings at configure time are
# check_configure.sh's.
set -euo pipefail

section=$1
source_dir=$2
work=$3
version=$4
python=$5
given_python=$5
keys="$work/keys"
password='correct horse 4 battery'

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The checks read signatures with the Python that the build signs with: the
# one given, else Debian's, as the build chooses.
if ! "$python" -c 'import asn1crypto, cryptography' 2>/dev/null; then
  python=/usr/bin/python3
  "$python" -c 'import asn1crypto, cryptography' 2>/dev/null ||
    fail "neither $given_python nor $python has asn1crypto and cryptography"
fi


# configure FOLDER [CACHE-ARGUMENT...]: with the Python the test was given,
# as a user's build would be; a failure says why here, not only in the log.
configure() {
  local folder=$1
  shift
  cmake --preset windows-release -S "$source_dir" -B "$work/$folder" \
    -DPython3_EXECUTABLE="$given_python" "$@" >"$work/$folder.log" 2>&1 ||
    fail "configuring $folder: $(tail -n 30 "$work/$folder.log")"
}

# build FOLDER TARGET: the build's whole output goes to FOLDER.log.
build() {
  cmake --build "$work/$1" --target "$2" >>"$work/$1.log" 2>&1
}

# must_build FOLDER TARGET: the build, which must succeed, or the test fails
# with the log's end.
must_build() {
  build "$@" || fail "building $2 in $1: $(tail -n 30 "$work/$1.log")"
}

expect_verifies() {
  osslsigncode verify -CAfile "$keys/signer.pem" -in "$1" >/dev/null 2>&1 ||
    fail "$1 does not verify against the signing certificate"
}

expect_signature_only() {
  osslsigncode remove-signature -in "$1" -out "$1.stripped" >/dev/null
  cmp "$1.stripped" "$work/unsigned/$(basename "$1")" ||
    fail "$1 without its signature is not the unsigned launcher"
}

# signature_field LAUNCHER FIELD: FIELD of LAUNCHER's signature, read from its
# ASN.1.
signature_field() {
  "$python" -m dplaunch_tools.signing.signature "$1" "$2" ||
    fail "$1: no $2 in the signature"
}
# A branded launcher names its author in the signature, as the elevation
# prompt shows it, and in its version resource, with nothing expanded; the
# build folder's launchers stay programs that can be run.
product=$'M\u00fcller & S\u00f6hne \u2014 \u9a71\u52a8 "q" \\ ${CMAKE_SYSTEM_NAME} @PROJECT_VERSION@ $(id) %PATH%; \U0001F600'
url='https://contoso.example/@PROJECT_NAME@/${CMAKE_SYSTEM_NAME}?a=1&b=%20;c=$(id)'
# Big-endian UTF-16, the surrogate pair as two units.
product_bytes=$(printf '%s' "$product" | iconv -f UTF-8 -t UTF-16BE | od -An -tx1 -v | tr -d ' \n')
company=$'Soci\u00e9t\u00e9 d\u2019\u00c9tude & Co. \u05e9\u05dc\u05d5\u05dd'
# expect_inspect EXE SETTINGS LEVEL STAMPED WAIT: scripts/inspect says what the
# branded launcher EXE is, every line of it, each part read from the file:
# its execution level, its imports as objdump reads them too, and whether
# it is time-stamped (STAMPED: yes or no), and when it waits for a key.
signed_at=$(date -u -d "@$(python3 -m dplaunch_tools.release.source_time "$source_dir")" +%Y-%m-%dT%H:%M:%SZ)
expect_inspect() {
  local exe=$1 name
  name=$(basename "$1" .exe)
  name=${name%-stamped}
  mapfile -t imports < <(i686-w64-mingw32-objdump -p "$exe" |
    sed -n '/DLL Name: KERNEL32.dll/,/^$/s/^\t[0-9a-f]*\t *[0-9]* *\([A-Za-z0-9_]*\)$/  KERNEL32.dll!\1/p')
  {
    printf '%s\n' "file: $(basename "$exe")" "size: $(stat -c %s "$exe") bytes" \
      "settings: $2" "execution level: $3" "waits for a key: $5" "64-bit tool: dpinst64.exe" \
      "32-bit tool: dpinst86.exe" "version resource:" \
      "  ProductName: $product" "  FileDescription: $product" "  CompanyName: $company" \
      "  LegalCopyright: Copyright (c) $company" \
      "  FileVersion: $version" "  ProductVersion: $version" "  InternalName: $name" \
      "  OriginalFilename: $name.exe" "imports: ${#imports[@]} functions from KERNEL32.dll"
    printf '%s\n' "${imports[@]}"
    printf '%s\n' "signature:" "  signer: Common Name: signer" \
      "  program name: $product (unicode form)" "  URL: $url" "  signing time: $signed_at" \
      "  time-stamped: $4" "  matches the file: yes"
  } >"$work/inspect-$section.expected"
  "$python" -m dplaunch_tools.inspect "$exe" >"$work/inspect-$section.got" || fail "inspect $exe failed"
  cmp "$work/inspect-$section.expected" "$work/inspect-$section.got" ||
    fail "inspect $exe says: $(diff "$work/inspect-$section.expected" "$work/inspect-$section.got")"
}
deploy_settings="exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8"
# wait_for_port FILE: waits up to 5 s for a service of the test's to write
# the port it listens on to FILE.
wait_for_port() {
  for _ in $(seq 50); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "no service wrote $1"
}
# wait_for_stamping URL WHAT: waits up to 30 s for the signing tool that
# WHAT started to ask the time-stamping service URL.
wait_for_stamping() {
  for _ in $(seq 300); do
    pgrep -f "osslsigncode add .*$1" >/dev/null && return 0
    sleep 0.1
  done
  fail "$2 never asked the silent service"
}

# expect_one_line FOLDER: the build's refusal is one "dplaunch:" line, with
# no prompt, library dump or hint at the signing tool's own options.
expect_one_line() {
  # The release's own warning of a work tree that differs from its commit
  # is no refusal.
  [ "$(grep '^dplaunch:' "$work/$1.log" | grep -vc '^dplaunch: warning:')" -eq 1 ] ||
    fail "$1: not one dplaunch: line: $(grep '^dplaunch:' "$work/$1.log")"
  if grep -qiE 'pass phrase|error:[0-9A-F]{8}|routines|" option' "$work/$1.log"; then
    fail "$1: the signing tool spoke: $(cat "$work/$1.log")"
  fi
}

# launchers_left FOLDER: what of a launcher, signed, unsigned or half-signed,
# and of a release FOLDER holds, anywhere but in CMake's own files.
launchers_left() {
  (cd "$1" && find . -path ./CMakeFiles -prune -o \( -name '*.exe' -o -name '*.signing*' \
    -o -name '*.zip' -o -name SHA256SUMS \) -print | sort)
}

# expect_build_fails FOLDER REASON: the build fails, the signing tool's reason
# shows, and no launcher is left in the folder, unsigned/ included.
expect_build_fails() {
  if build "$1" dplaunch; then
    fail "$1: the build succeeded"
  fi
  grep -qF "$2" "$work/$1.log" || fail "$1: no '$2' in the output: $(cat "$work/$1.log")"
  left=$(launchers_left "$work/$1")
  [ -z "$left" ] || fail "$1: a failed signing left: $left"
}

# The certificates and keys every section signs with.
section_keys() {
  rm -rf "$work"
  mkdir -p "$keys"
  make_certificate() {
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" \
      -addext extendedKeyUsage=codeSigning -keyout "$keys/$1.key" -out "$keys/$1.pem" 2>/dev/null
  }
  make_certificate signer
  make_certificate stranger
  openssl pkcs12 -export -in "$keys/signer.pem" -inkey "$keys/signer.key" -out "$keys/signer.p12" \
    -passout "pass:$password"

  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=stamper" \
    -addext "extendedKeyUsage=critical,timeStamping" -keyout "$keys/stamper.key" \
    -out "$keys/stamper.pem" 2>/dev/null
  openssl pkcs12 -export -in "$keys/signer.pem" -inkey "$keys/signer.key" -out "$keys/open.p12" \
    -passout pass:
}


section_unsigned() {
  configure unsigned
  must_build unsigned all
}


section_pem() {
  configure pem -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
  # A Python without the signing modules first: the build says it signs with
  # Debian's.
  if [ "$python" != "$given_python" ]; then
    tr -s ' \n' '  ' <"$work/pem.log" | grep -qF "Signing with $python: $given_python lacks" ||
      fail "the build did not say which Python signs: $(cat "$work/pem.log")"
  fi
  must_build pem release
  # Its ZIP says that it is signed, so it cannot pass for the unsigned one.
  zips=$(cd "$work/pem" && ls ./*.zip)
  [ "$zips" = "./dplaunch-$version-win32-signed.zip" ] || fail "the signed release's ZIPs: $zips"
  for launcher in dplaunch.exe dplaunch-deploy.exe; do
    expect_verifies "$work/pem/$launcher"
    expect_signature_only "$work/pem/$launcher"
  done
  # A second build of the unchanged tree signs nothing and keeps the release.
  shipped() {
    (cd "$work/pem" && stat -c '%n %i %y' dplaunch.exe dplaunch-deploy.exe ./*.zip SHA256SUMS source-time.txt)
  }
  before=$(shipped)
  cmake --build "$work/pem" --target release >"$work/pem-second.log" 2>&1 ||
    fail "the second build: $(cat "$work/pem-second.log")"
  ! grep -qF "Signing" "$work/pem-second.log" ||
    fail "the second build signed again: $(cat "$work/pem-second.log")"
  [ "$(shipped)" = "$before" ] || fail "the second build made again: $(diff <(echo "$before") <(shipped))"
  # The release made from them holds the signed files, as an unsigned one would.
  "$(dirname "$0")/check_package.sh" "$work/pem" "$work/pem/dplaunch-$version-win32-signed.zip" >/dev/null
  # An unbranded signature names the program too, in the same form.
  [ "$(signature_field "$work/pem/dplaunch.exe" program_name_form)" = unicode ] &&
    [ "$(signature_field "$work/pem/dplaunch.exe" program_name)" = dplaunch ] ||
    fail "the default signature's program name is '$(signature_field "$work/pem/dplaunch.exe" program_name)'"
}


section_reproducible() {
  # Whoever holds the key rebuilds the signed release to the byte: another
  # folder, another time zone and umask, once the clock has gone on to a
  # later second.
  started=$(date +%s)
  for _ in $(seq 30); do
    [ "$(date +%s)" -gt "$started" ] && break
    sleep 0.1
  done
  [ "$(date +%s)" -gt "$started" ] || fail "the clock stood still for 3 s"
  (
    umask 077
    export TZ=XYZ-13:45
    configure pem-again -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
    must_build pem-again release
  )
  for file in dplaunch.exe dplaunch-deploy.exe "dplaunch-$version-win32-signed.zip" SHA256SUMS; do
    cmp "$work/pem/$file" "$work/pem-again/$file" || fail "two signed releases differ in $file"
  done
}


section_branded() {
  configure branded -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key" \
    -DDPLAUNCH_PRODUCT_NAME="$product" -DDPLAUNCH_COMPANY_NAME="$company" -DDPLAUNCH_PRODUCT_URL="$url"
  must_build branded all
  for launcher in dplaunch.exe dplaunch-deploy.exe; do
    exe="$work/branded/$launcher"
    expect_verifies "$exe"
    [ "$(signature_field "$exe" program_name_form)" = unicode ] ||
      fail "branded $launcher: the program name is not in Unicode form"
    [ "$(signature_field "$exe" program_name_bytes)" = "$product_bytes" ] ||
      fail "branded $launcher: the program name is '$(signature_field "$exe" program_name)'"
    [ "$(signature_field "$exe" url)" = "$url" ] ||
      fail "branded $launcher: the signature's URL is '$(signature_field "$exe" url)'"
    name=$(python3 -m dplaunch_tools.pe.version "$exe" ProductName)
    [ "$name" = "$product" ] || fail "branded $launcher: ProductName is '$name'"
    [ -x "$exe" ] || fail "branded $launcher: signed, it cannot be run"
  done
  expect_inspect "$work/branded/dplaunch-deploy.exe" "$deploy_settings" asInvoker no never
  # Run by a Python without asn1crypto (Debian's without its site-packages),
  # scripts/inspect reads the signature with Debian's, and says so only
  # when asked.
  printf '#!/bin/sh\nexec /usr/bin/python3 -S "$@"\n' >"$work/bare-python"
  chmod +x "$work/bare-python"
  for verbose in "" --verbose; do
    "$work/bare-python" -m dplaunch_tools.inspect $verbose "$work/branded/dplaunch-deploy.exe" \
      >"$work/inspect-bare.got" 2>"$work/inspect-bare.err" ||
      fail "inspect $verbose by a bare Python failed"
    cmp "$work/inspect-$section.expected" "$work/inspect-bare.got" ||
      fail "inspect $verbose by a bare Python says: $(diff "$work/inspect-$section.expected" "$work/inspect-bare.got")"
    said=""
    [ -z "$verbose" ] ||
      said="inspect: /usr/bin/python3 lacks asn1crypto and cryptography; reading with /usr/bin/python3"
    [ "$(cat "$work/inspect-bare.err")" = "$said" ] ||
      fail "inspect $verbose by a bare Python said on standard error: $(cat "$work/inspect-bare.err")"
  done
  # A launcher changed after signing fails inspect, as it fails Windows'
  # check, each for its own reason: in its code; in its code with the new
  # file digest written into the signed content, which the signed
  # attributes' digest no longer matches; or in what its signer signed.
  tamper() {
    "$python" - "$@" <<'PYTHON'
import sys

from dplaunch_tools.signing.signature_check import file_digest

path, kind, out, product = sys.argv[1:5]

original = open(path, "rb").read()
data = bytearray(original)
if kind in ("code", "content"):
    data[0x400] ^= 1
if kind == "content":
    old, new = file_digest(original, "sha256"), file_digest(bytes(data), "sha256")
    if data.count(old) != 1:
        sys.exit("the file digest is not in the signature once")
    at = data.index(old)
    data[at : at + len(old)] = new
if kind == "attributes":
    # A letter of the program name, which the signed attributes hold.
    data[data.rindex(product.encode("utf-16-be")) + 1] ^= 0x20
open(out, "wb").write(data)
PYTHON
  }
  for row in "code:the file's digest is not the one signed: the file changed after signing" \
    "content:the signed attributes do not hold the digest of the signed content" \
    "attributes:the signer's key did not sign the signed attributes"; do
    kind=${row%%:*}
    tamper "$work/branded/dplaunch-deploy.exe" "$kind" "$work/tampered-$kind.exe" "$product" ||
      fail "no launcher tampered in its $kind made"
    status=0
    "$python" -m dplaunch_tools.inspect "$work/tampered-$kind.exe" >"$work/inspect-tampered.got" 2>&1 ||
      status=$?
    [ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/inspect-tampered.got")" = "  matches the file: no, ${row#*:}" ] ||
      fail "inspect of a launcher tampered in its $kind gave status $status: $(cat "$work/inspect-tampered.got")"
    if osslsigncode verify -CAfile "$keys/signer.pem" -in "$work/tampered-$kind.exe" >/dev/null 2>&1; then
      fail "osslsigncode verifies the launcher tampered in its $kind: the tampering proves nothing"
    fi
  done
  # A signature that this Python cannot check is no sound one.
  status=0
  "$python" -c 'import runpy, sys
sys.modules["dplaunch_tools.signing.signature_check"] = None
sys.argv = sys.argv[1:]
runpy.run_module("dplaunch_tools.inspect", run_name="__main__")' inspect \
    "$work/branded/dplaunch-deploy.exe" >"$work/inspect-unchecked.got" 2>&1 || status=$?
  [ "$status" -eq 1 ] && grep -q '^  (not read: ' "$work/inspect-unchecked.got" ||
    fail "inspect of a signature it could not check gave status $status: $(cat "$work/inspect-unchecked.got")"
  # A file that is not there, or cannot be read, is no launcher.
  for missing in "$work/no-such.exe" "$work"; do
    if "$python" -m dplaunch_tools.inspect "$missing" >/dev/null 2>&1; then
      fail "inspect took $missing"
    fi
  done

  # The older form of time-stamp, a PKCS#9 countersignature, which Windows
  # reads too; made here, as no service of that kind can be reached.
  "$python" "$(dirname "$0")/legacy_time_stamp.py" "$work/branded/dplaunch-deploy.exe" \
    "$keys/stamper.pem" "$keys/stamper.key" "$(date +%s)" "$work/branded/dplaunch-deploy-stamped.exe" ||
    fail "no countersignature made"
  osslsigncode verify -CAfile "$keys/signer.pem" -TSA-CAfile "$keys/stamper.pem" \
    -in "$work/branded/dplaunch-deploy-stamped.exe" >"$work/countersigned-verify.log" 2>&1 &&
    grep -qxF "Timestamp Server Signature verification: ok" "$work/countersigned-verify.log" ||
    fail "the countersigned launcher does not verify: $(cat "$work/countersigned-verify.log")"
  expect_inspect "$work/branded/dplaunch-deploy-stamped.exe" "$deploy_settings" asInvoker yes never
}


section_stamped() {
  # A time-stamp is added to the signature as it was finally made: it still
  # names the author in Unicode form, and the stamp verifies.
  "$python" "$(dirname "$0")/time_stamp_server.py" "$keys/stamper.pem" "$keys/stamper.key" \
    "$work/stamper.port" &
  stamper=$!
  trap 'kill "$stamper" 2>/dev/null || true' EXIT
  wait_for_port "$work/stamper.port"
  configure stamped -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key" \
    -DDPLAUNCH_PRODUCT_NAME="$product" -DDPLAUNCH_COMPANY_NAME="$company" -DDPLAUNCH_PRODUCT_URL="$url" \
    -DDPLAUNCH_SIGN_TIMESTAMP_URL="http://127.0.0.1:$(cat "$work/stamper.port")/"
  build stamped dplaunch || fail "time-stamped signing: $(cat "$work/stamped.log")"
  osslsigncode verify -CAfile "$keys/signer.pem" -TSA-CAfile "$keys/stamper.pem" \
    -in "$work/stamped/dplaunch.exe" >"$work/stamped-verify.log" 2>&1 ||
    fail "the time-stamped launcher does not verify: $(cat "$work/stamped-verify.log")"
  # The tool's verdict stands on the certificate even when the stamp is wrong.
  grep -qxF "Timestamp Server Signature verification: ok" "$work/stamped-verify.log" ||
    fail "the time-stamp does not verify: $(cat "$work/stamped-verify.log")"
  [ "$(signature_field "$work/stamped/dplaunch.exe" timestamped)" = yes ] &&
    [ "$(signature_field "$work/stamped/dplaunch.exe" program_name_bytes)" = "$product_bytes" ] ||
    fail "the time-stamped launcher: $("$python" -m dplaunch_tools.signing.signature \
      "$work/stamped/dplaunch.exe")"
  kill "$stamper" 2>/dev/null || true
  trap - EXIT
  # The service gone, its port closed: one line, naming the service, and
  # none of the tool's own hints.
  closed_url="http://127.0.0.1:$(cat "$work/stamper.port")/"
  configure stamped-closed -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" \
    -DDPLAUNCH_SIGN_KEY="$keys/signer.key" -DDPLAUNCH_SIGN_TIMESTAMP_URL="$closed_url"
  expect_build_fails stamped-closed "dplaunch: time-stamping $work/stamped-closed/unsigned/dplaunch.exe at $closed_url failed: osslsigncode: HTTP failure"
  expect_one_line stamped-closed
  expect_inspect "$work/stamped/dplaunch.exe" \
    "execution level: requireAdministrator; waits for a key after a failure" requireAdministrator yes \
    "after a failure"
}


section_silent() {
  # A time-stamping service that takes the request and never answers stops
  # the build within its time limit, with a line that names the service and
  # the limit, and nothing to ship; an interrupt stops the signing tool with
  # the build, and leaves no file of it.
  "$python" "$(dirname "$0")/silent_server.py" "$work/silent.port" &
  silent=$!
  trap 'kill "$silent" 2>/dev/null || true' EXIT
  wait_for_port "$work/silent.port"
  silent_url="http://127.0.0.1:$(cat "$work/silent.port")/"
  configure silent -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key" \
    -DDPLAUNCH_SIGN_TIMESTAMP_URL="$silent_url" -DDPLAUNCH_SIGN_TIMESTAMP_SECONDS=2
  started=$(date +%s)
  if timeout 100 cmake --build "$work/silent" --target release >>"$work/silent.log" 2>&1; then
    fail "a release signed with a silent time-stamping service"
  fi
  (($(date +%s) - started < 60)) || fail "a silent time-stamping service held the build past its limit"
  grep -qF "dplaunch: the time-stamping service $silent_url did not answer within 2 s (DPLAUNCH_SIGN_TIMESTAMP_SECONDS); no launcher left" \
    "$work/silent.log" || fail "a silent time-stamping service: $(tail -n 20 "$work/silent.log")"
  left=$(launchers_left "$work/silent")
  [ -z "$left" ] || fail "a silent time-stamping service left: $left"
  # A limit past the test's own wait, then an interrupt to the build's
  # process group, as Ctrl+C sends it, once the tool is waiting.
  configure silent -DDPLAUNCH_SIGN_TIMESTAMP_SECONDS=600
  setsid cmake --build "$work/silent" --target release >>"$work/silent.log" 2>&1 &
  build_group=$!
  # In a session of its own, it would outlive a test stopped half-way.
  trap 'kill "$silent" 2>/dev/null || true; kill -TERM -- "-$build_group" 2>/dev/null || true' EXIT
  wait_for_stamping "$silent_url" "the signing tool"
  kill -INT -- "-$build_group" || fail "the build ended before it could be interrupted"
  for _ in $(seq 300); do
    kill -0 "$build_group" 2>/dev/null || break
    sleep 0.1
  done
  wait "$build_group" 2>/dev/null && fail "an interrupted build succeeded"
  # The tool is given 5 s to go after the build has ended.
  for _ in $(seq 50); do
    pgrep -f "osslsigncode add .*$silent_url" >/dev/null || break
    sleep 0.1
  done
  if pgrep -f "osslsigncode add .*$silent_url" >/dev/null; then
    pkill -f "osslsigncode add .*$silent_url" || true
    fail "the signing tool ran on after the build was interrupted"
  fi
  left=$(launchers_left "$work/silent")
  [ -z "$left" ] || fail "an interrupted signing left: $left"
  # A signal to the signing step alone, as a build tool that stops its
  # step sends it, ends it as a failure, and leaves no launcher.
  echo 1700000000 >"$work/alone-time.txt"
  # A copy of its own: a failed signing removes the launcher it signed.
  mkdir -p "$work/alone-unsigned"
  cp "$work/unsigned/dplaunch.exe" "$work/alone-unsigned/dplaunch.exe"
  "$source_dir/tools/dplaunch_tools/signing/sign_launcher.sh" --python "$python" \
    --osslsigncode osslsigncode --unsigned "$work/alone-unsigned/dplaunch.exe" \
    --out "$work/alone.exe" --zip "$work/alone.zip" --sums "$work/alone.sums" \
    --other "$work/alone-other.exe" --branding "$work/unsigned/branding" \
    --time-file "$work/alone-time.txt" --timestamp-url "$silent_url" --timestamp-seconds 600 \
    -- -certs "$keys/signer.pem" -key "$keys/signer.key" >"$work/alone.log" 2>&1 &
  step=$!
  wait_for_stamping "$silent_url" "the signing step"
  kill -TERM "$step" || fail "the signing step ended before it could be signalled"
  status=0
  wait "$step" || status=$?
  [ "$status" -ne 0 ] || fail "a signal to the signing step ended it with status 0"
  [ ! -e "$work/alone.exe" ] || fail "a signal to the signing step left a launcher"
  [ ! -e "$work/alone-unsigned/dplaunch.exe" ] ||
    fail "a signal to the signing step left the unsigned launcher"
  grep -qF "dplaunch: stopped by a signal while signing" "$work/alone.log" ||
    fail "a signal to the signing step: $(cat "$work/alone.log")"
  kill "$silent" 2>/dev/null || true
  trap - EXIT
}


section_pkcs12() {
  configure pkcs12 -DDPLAUNCH_SIGN_PKCS12="$keys/signer.p12"
  DPLAUNCH_SIGN_PASSWORD=$password build pkcs12 dplaunch || fail "PKCS#12 signing failed: $(cat "$work/pkcs12.log")"
  expect_verifies "$work/pkcs12/dplaunch.exe"
  expect_signature_only "$work/pkcs12/dplaunch.exe"
  # A PKCS#12 file without a password signs with the password set empty.
  configure open-pkcs12 -DDPLAUNCH_SIGN_PKCS12="$keys/open.p12"
  DPLAUNCH_SIGN_PASSWORD='' build open-pkcs12 dplaunch ||
    fail "PKCS#12 signing without a password failed: $(cat "$work/open-pkcs12.log")"
  expect_verifies "$work/open-pkcs12/dplaunch.exe"
  DPLAUNCH_SIGN_PASSWORD=$password cmake --build "$work/pkcs12" --target dplaunch --verbose --clean-first \
    >>"$work/pkcs12.log" 2>&1
  if grep -rqF "$password" "$work/pkcs12.log" "$work/pkcs12/CMakeCache.txt" "$work/pkcs12/CMakeFiles"; then
    fail "the password shows in the build's output or files"
  fi
}


section_refusals() {
  configure wrong-password -DDPLAUNCH_SIGN_PKCS12="$keys/signer.p12"
  DPLAUNCH_SIGN_PASSWORD=wrong expect_build_fails wrong-password \
    "dplaunch: DPLAUNCH_SIGN_PASSWORD does not open the PKCS#12 file $keys/signer.p12: give its password in DPLAUNCH_SIGN_PASSWORD"
  expect_one_line wrong-password
  configure wrong-key -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/stranger.key"
  expect_build_fails wrong-key \
    "dplaunch: the key $keys/stranger.key belongs to no certificate in $keys/signer.pem: give the certificate of that key in DPLAUNCH_SIGN_CERT; no launcher left"
  expect_one_line wrong-key

}


section_certificates() {
  # A certificate that Windows would not take for code stops the build before
  # anything is signed, names the certificate and what is wrong, and leaves
  # neither launcher nor release; one without an extended key usage is taken,
  # as Windows takes it.
  today=$(date -u +%Y-%m-%d)
  next_year=$(date -u -d '+1 year' +%Y-%m-%d)
  while read -r name usages from to; do
    [ "$from" != today ] || from=$today
    [ "$to" != next-year ] || to=$next_year
    "$python" "$(dirname "$0")/make_certificate.py" "$keys" "$name" "$usages" "$from" "$to"
  done <<'ROWS'
expired codeSigning 2020-01-01 2020-06-01
unborn codeSigning 2099-01-01 2099-06-01
server serverAuth today next-year
stamper-only timeStamping today next-year
no-usage - today next-year
mixed serverAuth,codeSigning today next-year
ROWS
  # expect_certificate_refused NAME REASON [CACHE-ARGUMENT...]: the release of
  # the PEM certificate NAME (or of the arguments given) fails with REASON.
  expect_certificate_refused() {
    local name=$1 reason=$2
    shift 2
    [ $# -gt 0 ] || set -- -DDPLAUNCH_SIGN_CERT="$keys/$name.pem" -DDPLAUNCH_SIGN_KEY="$keys/$name.key"
    configure "cert-$name" "$@"
    # Both launchers side by side, as a build with -j signs them.
    if cmake --build "$work/cert-$name" --target release -j 2 >>"$work/cert-$name.log" 2>&1; then
      fail "cert-$name: a release was signed"
    fi
    tr -s ' \n' '  ' <"$work/cert-$name.log" | grep -qF "$reason" ||
      fail "cert-$name: no '$reason' in: $(cat "$work/cert-$name.log")"
    left=$(launchers_left "$work/cert-$name")
    [ -z "$left" ] || fail "cert-$name: a refused certificate left: $left"
  }
  expect_certificate_refused expired "the certificate CN=expired in $keys/expired.pem has expired: valid from 2020-01-01 00:00:00 UTC to 2020-06-01 00:00:00 UTC"
  expect_certificate_refused unborn "the certificate CN=unborn in $keys/unborn.pem is not valid yet: valid from 2099-01-01 00:00:00 UTC to 2099-06-01 00:00:00 UTC"
  expect_certificate_refused server "the certificate CN=server in $keys/server.pem is not for signing code: its extended key usage is serverAuth, without codeSigning"
  expect_certificate_refused stamper-only "its extended key usage is timeStamping, without codeSigning"
  openssl pkcs12 -export -in "$keys/server.pem" -inkey "$keys/server.key" -out "$keys/server.p12" \
    -passout "pass:$password"
  DPLAUNCH_SIGN_PASSWORD=$password expect_certificate_refused server-p12 \
    "the certificate CN=server in $keys/server.p12 is not for signing code" \
    -DDPLAUNCH_SIGN_PKCS12="$keys/server.p12"
  for name in no-usage mixed; do
    configure "cert-$name" -DDPLAUNCH_SIGN_CERT="$keys/$name.pem" -DDPLAUNCH_SIGN_KEY="$keys/$name.key"
    must_build "cert-$name" release
    osslsigncode verify -CAfile "$keys/$name.pem" -in "$work/cert-$name/dplaunch.exe" >/dev/null 2>&1 ||
      fail "cert-$name: the launcher does not verify"
  done

}


section_step() {
  # The signing step itself removes what it could not sign, and the release
  # made from an earlier launcher, whatever the build tool does with a failed
  # step's output.
  mkdir -p "$work/direct-unsigned"
  for file in direct.exe direct.zip direct.sums direct-other.exe direct-unsigned/dplaunch.exe \
    direct-unsigned/direct-other.exe; do
    cp "$work/unsigned/dplaunch.exe" "$work/$file"
  done
  echo 1700000000 >"$work/direct-time.txt"
  if "$source_dir/tools/dplaunch_tools/signing/sign_launcher.sh" --python "$python" \
    --osslsigncode osslsigncode --unsigned "$work/direct-unsigned/dplaunch.exe" \
    --out "$work/direct.exe" --zip "$work/direct.zip" --sums "$work/direct.sums" \
    --other "$work/direct-other.exe" --branding "$work/unsigned/branding" \
    --time-file "$work/direct-time.txt" --timestamp-url "" --timestamp-seconds 60 \
    -- -certs "$keys/signer.pem" -key "$keys/stranger.key" >"$work/direct.log" 2>&1; then
    fail "signing with the wrong key succeeded"
  fi
  grep -qF "belongs to no certificate" "$work/direct.log" ||
    fail "signing with the wrong key failed otherwise: $(cat "$work/direct.log")"
  for file in direct.exe direct.zip direct.sums direct-other.exe direct-unsigned/dplaunch.exe \
    direct-unsigned/direct-other.exe; do
    [ ! -e "$work/$file" ] || fail "the signing step left $file behind"
  done

}


section_stale() {
  # A failed release leaves no earlier one: a release signed with the right
  # password, then the password wrong and the PKCS#12 file renewed.
  # A copy of its own, renewed here without touching the other sections'.
  cp "$keys/signer.p12" "$keys/stale.p12"
  configure stale-release -DDPLAUNCH_SIGN_PKCS12="$keys/stale.p12"
  DPLAUNCH_SIGN_PASSWORD=$password build stale-release release || fail "release: $(cat "$work/stale-release.log")"
  touch "$keys/stale.p12"
  if DPLAUNCH_SIGN_PASSWORD=wrong build stale-release release; then
    fail "a release with the wrong password succeeded"
  fi
  for file in dplaunch.exe dplaunch-deploy.exe "dplaunch-$version-win32-signed.zip" SHA256SUMS; do
    [ ! -e "$work/stale-release/$file" ] || fail "a failed release left $file behind"
  done

}


section_renewed() {
  # The launcher follows the signing inputs: a certificate and key renewed at
  # the same paths sign again, and so does a change of which are given.
  cp "$keys/signer.pem" "$keys/renewed.pem"
  cp "$keys/signer.key" "$keys/renewed.key"
  configure renewed -DDPLAUNCH_SIGN_CERT="$keys/renewed.pem" -DDPLAUNCH_SIGN_KEY="$keys/renewed.key"
  must_build renewed release
  expect_verifies "$work/renewed/dplaunch.exe"
  cp "$keys/stranger.pem" "$keys/renewed.pem"
  cp "$keys/stranger.key" "$keys/renewed.key"
  must_build renewed release
  osslsigncode verify -CAfile "$keys/stranger.pem" -in "$work/renewed/dplaunch.exe" >/dev/null 2>&1 ||
    fail "a renewed certificate did not sign the launcher again"
  grep -qF "$(sha256sum "$work/renewed/dplaunch.exe" | cut -d' ' -f1)" "$work/renewed/SHA256SUMS" ||
    fail "the release does not hold the launcher signed again"
  configure renewed -DDPLAUNCH_SIGN_CERT= -DDPLAUNCH_SIGN_KEY=
  must_build renewed dplaunch
  cmp "$work/renewed/dplaunch.exe" "$work/unsigned/dplaunch.exe" ||
    fail "with the signing settings taken back, the launcher is still signed"

}


section_passwords() {
  # No terminal is asked for a password: an encrypted key or a PKCS#12 file
  # without one fails at once, also in a build run on a terminal.
  openssl pkey -in "$keys/signer.key" -aes256 -passout "pass:$password" -out "$keys/encrypted.key"
  # expect_no_prompt FOLDER: built on a terminal, the build fails in time and
  # says to set the password.
  expect_no_prompt() {
    local status=0
    timeout 120 script -qec "cmake --build '$work/$1' --target dplaunch" /dev/null \
      </dev/null >>"$work/$1.log" 2>&1 || status=$?
    [ "$status" -ne 124 ] || fail "$1: the build waited for a password"
    [ "$status" -ne 0 ] || fail "$1: the build succeeded without a password"
    grep -qF "set DPLAUNCH_SIGN_PASSWORD" "$work/$1.log" || fail "$1: no word of the password: $(cat "$work/$1.log")"
    [ ! -e "$work/$1/dplaunch.exe" ] || fail "$1: a launcher was left behind"
  }
  configure encrypted -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/encrypted.key"
  (unset DPLAUNCH_SIGN_PASSWORD; expect_no_prompt encrypted)
  DPLAUNCH_SIGN_PASSWORD=wrong expect_build_fails encrypted \
    "dplaunch: DPLAUNCH_SIGN_PASSWORD does not open the encrypted key $keys/encrypted.key: give its password in DPLAUNCH_SIGN_PASSWORD"
  DPLAUNCH_SIGN_PASSWORD=$password build encrypted dplaunch || fail "encrypted key: $(cat "$work/encrypted.log")"
  expect_verifies "$work/encrypted/dplaunch.exe"
  configure no-password -DDPLAUNCH_SIGN_PKCS12="$keys/signer.p12"
  (unset DPLAUNCH_SIGN_PASSWORD; expect_no_prompt no-password)
  # The older PEM form of an encrypted key, "Proc-Type: 4,ENCRYPTED".
  openssl rsa -in "$keys/signer.key" -aes256 -traditional -passout "pass:$password" \
    -out "$keys/traditional.key" 2>/dev/null
  grep -qF "Proc-Type: 4,ENCRYPTED" "$keys/traditional.key" || fail "no key in the older form made"
  configure traditional -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/traditional.key"
  (unset DPLAUNCH_SIGN_PASSWORD; expect_no_prompt traditional)
  DPLAUNCH_SIGN_PASSWORD=$password build traditional dplaunch ||
    fail "a key in the older form: $(cat "$work/traditional.log")"
  expect_verifies "$work/traditional/dplaunch.exe"

}


section_packing() {
  # A packing that fails leaves nothing to ship either.
  mkdir -p "$work/pack"
  for file in dplaunch.exe SHA256SUMS "dplaunch-$version-win32.zip"; do
    cp "$work/unsigned/dplaunch.exe" "$work/pack/$file"
  done
  if python3 -m dplaunch_tools.release.pack "$source_dir" "$work/pack/dplaunch-$version-win32.zip" \
    "$work/pack/SHA256SUMS" "$work/pack/dplaunch.exe" "$work/pack/absent-README.md" \
    >"$work/pack.log" 2>&1; then
    fail "packing a missing file succeeded"
  fi
  grep -qF "nothing left to ship" "$work/pack.log" || fail "packing failed silently: $(cat "$work/pack.log")"
  left=$(ls "$work/pack")
  [ -z "$left" ] || fail "a failed packing left: $left"

}

case $section in
  keys | unsigned | pem | reproducible | branded | stamped | silent | pkcs12 | refusals | \
    certificates | step | stale | renewed | passwords | packing)
    "section_$section"
    ;;
  *)
    echo "check_signing.sh: no section $section" >&2
    exit 2
    ;;
esac
echo "ok signing $section"
