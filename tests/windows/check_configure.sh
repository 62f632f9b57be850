#!/usr/bin/env bash
# check_configure.sh SOURCE WORK: what a newcomer trips on when configuring
# and running: a bad setting is named with its value (a switch takes
# CMake's true and false words alone, a URL only a web address with a
# host), a missing signing file by its path, signing settings that go
# together when given alone; a configure that fails for the signing
# settings leaves nothing to ship; a build with other settings than the
# default says so in its launchers' version resources and its ZIP's name, a
# folder set back makes the default again, and a configure of any changed
# setting removes the release of the old ones at once; the author's names
# arrive in the version resource as given, with nothing expanded, or are
# refused and named; the launcher alone builds without the 64-bit
# compiler, and the tests without it say which package to install; the Wine
# suite given a launcher that is not there stops with one clear error.
set -euo pipefail

source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# ExpectConfigureFails NAME TEXT CACHE-ARGUMENT...
ExpectConfigureFails() {
  local name=$1 text=$2
  shift 2
  if cmake --preset windows-release -S "$source_dir" -B "$work/$name" "$@" >"$work/$name.log" 2>&1; then
    Fail "$name: configuring succeeded"
  fi
  # CMake folds long messages over lines.
  tr -s ' \n' '  ' <"$work/$name.log" | grep -qF "$text" ||
    Fail "$name: no '$text' in: $(cat "$work/$name.log")"
}

ExpectConfigureFails execution-level "DPLAUNCH_EXECUTION_LEVEL is 'asAdmin'" \
  -DDPLAUNCH_EXECUTION_LEVEL=asAdmin
ExpectConfigureFails exit-status "DPLAUNCH_EXIT_STATUS is 'always'" -DDPLAUNCH_EXIT_STATUS=always
ExpectConfigureFails long-name "DPLAUNCH_PRODUCT_NAME has 300 UTF-16 units" \
  -DDPLAUNCH_PRODUCT_NAME="$(printf 'n%.0s' {1..300})"
ExpectConfigureFails not-utf8 "DPLAUNCH_COMPANY_NAME is not UTF-8" \
  -DDPLAUNCH_COMPANY_NAME=$'Caf\xe9'
ExpectConfigureFails line-break "DPLAUNCH_COMPANY_NAME holds the control character U+000A" \
  -DDPLAUNCH_COMPANY_NAME=$'Contoso\nLtd.'
# Each switch takes CMake's own true and false words alone; each URL is a
# web address with a host, and no other kind of link.
while read -r name variable value; do
  ExpectConfigureFails "$name" "$variable is '$value'; it must be" "-D$variable=$value"
done <<'ROWS'
forward-of DPLAUNCH_FORWARD_ARGUMENTS OF
forward-zero-f DPLAUNCH_FORWARD_ARGUMENTS 0ff
forward-disabled DPLAUNCH_FORWARD_ARGUMENTS disabled
forward-maybe DPLAUNCH_FORWARD_ARGUMENTS maybe
file-text-utf16 DPLAUNCH_FILE_TEXT utf-16
werror-maybe DPLAUNCH_WERROR maybe
testing-always BUILD_TESTING always
url-script DPLAUNCH_PRODUCT_URL javascript:alert(1)
url-file DPLAUNCH_PRODUCT_URL file:///etc/passwd
url-ftp DPLAUNCH_PRODUCT_URL ftp://x.example/
url-no-host DPLAUNCH_PRODUCT_URL https://
url-no-slashes DPLAUNCH_PRODUCT_URL https:x.example
url-user DPLAUNCH_PRODUCT_URL https://contoso.example@evil.example/
url-bad-host DPLAUNCH_PRODUCT_URL https://-x.example/
url-not-a-url DPLAUNCH_PRODUCT_URL not-a-url
ROWS
# A version field holds 256 UTF-16 units; a letter beyond U+FFFF takes two.
ExpectConfigureFails name-257 "DPLAUNCH_PRODUCT_NAME has 257 UTF-16 units" \
  -DDPLAUNCH_PRODUCT_NAME="$(printf 'n%.0s' {1..257})"
# Repeat COUNT TEXT: TEXT COUNT times.
Repeat() {
  local i
  for ((i = 0; i < $1; i++)); do printf '%s' "$2"; done
}
ExpectConfigureFails name-pairs "DPLAUNCH_PRODUCT_NAME has 258 UTF-16 units" \
  -DDPLAUNCH_PRODUCT_NAME="$(Repeat 129 $'\U0001F600')"
ExpectConfigureFails name-delete "DPLAUNCH_COMPANY_NAME holds the control character U+007F" \
  -DDPLAUNCH_COMPANY_NAME=$'Contoso\x7f'
for name in "$(Repeat 256 n)" "$(Repeat 128 $'\U0001F600')"; do
  cmake --preset windows-release -S "$source_dir" -B "$work/name-256" -DDPLAUNCH_PRODUCT_NAME="$name" \
    >"$work/name-256.log" 2>&1 || Fail "a name of 256 UTF-16 units refused: $(cat "$work/name-256.log")"
done
ExpectConfigureFails url-blank "DPLAUNCH_PRODUCT_URL is 'https://x.example/a b'" \
  -DDPLAUNCH_PRODUCT_URL="https://x.example/a b"
ExpectConfigureFails url-letters $'DPLAUNCH_PRODUCT_URL is \'https://x.example/\u00e9\'' \
  -DDPLAUNCH_PRODUCT_URL=$'https://x.example/\u00e9'
# The signing settings are checked for existence and for going together;
# empty files serve.
keys="$work/keys"
mkdir -p "$keys"
touch "$keys/signer.pem" "$keys/signer.key"
ExpectConfigureFails missing-cert "DPLAUNCH_SIGN_CERT: no such file: $keys/absent.pem" \
  -DDPLAUNCH_SIGN_CERT="$keys/absent.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
ExpectConfigureFails missing-key "DPLAUNCH_SIGN_KEY: no such file: $keys/absent.key" \
  -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/absent.key"
ExpectConfigureFails missing-pkcs12 "DPLAUNCH_SIGN_PKCS12: no such file: $keys/absent.p12" \
  -DDPLAUNCH_SIGN_PKCS12="$keys/absent.p12"
ExpectConfigureFails key-alone "go together" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
ExpectConfigureFails timestamp-url "DPLAUNCH_SIGN_TIMESTAMP_URL is 'not a url'; it must be" \
  -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key" \
  -DDPLAUNCH_SIGN_TIMESTAMP_URL="not a url"
# What the checks take: true and false words in any case, and URLs with a
# port, a path, a query or an address.
while read -r name arguments; do
  read -ra arguments <<<"$arguments"
  cmake --preset windows-release -S "$source_dir" -B "$work/$name" "${arguments[@]}" \
    >"$work/$name.log" 2>&1 || Fail "$name: refused: $(cat "$work/$name.log")"
done <<'ROWS'
taken-words -DDPLAUNCH_FORWARD_ARGUMENTS=yes -DBUILD_TESTING=Off -DDPLAUNCH_WERROR=false
taken-url-port -DDPLAUNCH_PRODUCT_URL=HTTPS://Drivers.Contoso.example:8443/a/b?c=d#e
taken-url-http -DDPLAUNCH_PRODUCT_URL=http://192.0.2.7
taken-url-ipv6 -DDPLAUNCH_PRODUCT_URL=https://[2001:db8::1]/drivers
ROWS
ExpectConfigureFails tests-without-64-bit-compiler "install Debian's g++-mingw-w64-x86-64" \
  -DBUILD_TESTING=ON -DDPLAUNCH_MINGW64_CXX=x86_64-w64-mingw32-g++-absent

# ExpectComments FOLDER LAUNCHER TEXT: the launcher's Comments are TEXT, or
# it has none when TEXT is empty.
ExpectComments() {
  local comments status=0
  comments=$(python3 "$source_dir/scripts/lib/version_strings.py" "$work/$1/$2" Comments) || status=$?
  if [ -z "$3" ]; then
    [ "$status" -eq 1 ] || Fail "$1/$2: Comments '$comments' in a default build"
  else
    [ "$status" -eq 0 ] && [ "$comments" = "$3" ] || Fail "$1/$2: Comments '$comments', not '$3'"
  fi
}
# Release FOLDER CACHE-ARGUMENT...: configures and builds FOLDER's release.
Release() {
  local folder=$1
  shift
  cmake --preset windows-release -S "$source_dir" -B "$work/$folder" "$@" >>"$work/$folder.log" 2>&1 &&
    cmake --build "$work/$folder" --target release >>"$work/$folder.log" 2>&1 ||
    Fail "$folder: $(cat "$work/$folder.log")"
}
# From the default to other settings, whose ZIP alone stays.
Release settings
Release settings -DDPLAUNCH_EXIT_STATUS=tool -DDPLAUNCH_EXECUTION_LEVEL=requireAdministrator \
  -DDPLAUNCH_FORWARD_ARGUMENTS=yes -DDPLAUNCH_FILE_TEXT=utf-8
ExpectComments settings dplaunch.exe \
  "exit status: tool; arguments passed on; files and pipes: UTF-8; execution level: requireAdministrator"
ExpectComments settings dplaunch-deploy.exe \
  "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8; execution level: requireAdministrator"
zip=dplaunch-1.0.0-win32-tool-forward-utf8-requireAdministrator.zip
zips=$(cd "$work/settings" && ls ./*.zip)
[ "$zips" = "./$zip" ] || Fail "settings: ZIPs: $zips"
grep -qF "$zip" "$work/settings/SHA256SUMS" ||
  Fail "settings: SHA256SUMS: $(cat "$work/settings/SHA256SUMS")"
# Set back, the same folder makes the default build, and no ZIP of the
# other settings stays beside it.
Release settings -DDPLAUNCH_EXIT_STATUS=zero -DDPLAUNCH_EXECUTION_LEVEL=asInvoker \
  -DDPLAUNCH_FORWARD_ARGUMENTS=OFF -DDPLAUNCH_FILE_TEXT=latin1
ExpectComments settings dplaunch.exe ""
ExpectComments settings dplaunch-deploy.exe \
  "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8"
zips=$(cd "$work/settings" && ls ./*.zip)
[ "$zips" = "./dplaunch-1.0.0-win32.zip" ] || Fail "settings set back: ZIPs: $zips"
# Signing settings refused at configure time take the release made before
# with them.
if cmake --preset windows-release -S "$source_dir" -B "$work/settings" \
  -DDPLAUNCH_SIGN_PKCS12="$keys/signer.key" -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" \
  >>"$work/settings.log" 2>&1; then
  Fail "settings: PKCS#12 and PEM together configured"
fi
left=$(cd "$work/settings" && ls dplaunch.exe dplaunch-deploy.exe ./*.zip SHA256SUMS 2>/dev/null || true)
[ -z "$left" ] || Fail "a refused signing configure left: $left"

# The author's names, with what a resource compiler, CMake or a shell could
# take for syntax.
product=$'Contoso "Quoted" \\ back\\ %1 \u00e9\u0436\U0001F600 ${CMAKE_SYSTEM_NAME} @PROJECT_VERSION@ $(id) %PATH%'
company=$'Contoso Ltd.; \\" @PROJECT_NAME@'
Release branded -DDPLAUNCH_PRODUCT_NAME="$product" -DDPLAUNCH_COMPANY_NAME="$company"
# ExpectField LAUNCHER FIELD TEXT: the branded launcher's FIELD is TEXT, to
# the byte.
ExpectField() {
  python3 "$source_dir/scripts/lib/version_strings.py" "$work/branded/$1" "$2" >"$work/field.got" ||
    Fail "branded $1: no $2"
  printf '%s' "$3" >"$work/field.want"
  cmp -s "$work/field.want" "$work/field.got" || Fail "branded $1: $2 is '$(cat -A "$work/field.got")'"
}
for launcher in dplaunch.exe dplaunch-deploy.exe; do
  ExpectField "$launcher" ProductName "$product"
  ExpectField "$launcher" FileDescription "$product"
  ExpectField "$launcher" CompanyName "$company"
  ExpectField "$launcher" LegalCopyright "Copyright (c) $company"
done
# ExpectShippable FOLDER WORD: the folder's launchers, ZIP and SHA256SUMS are
# all there (WORD "kept") or none of them is (WORD "removed").
ExpectShippable() {
  local left
  left=$(cd "$work/$1" && { ls dplaunch.exe dplaunch-deploy.exe ./*.zip SHA256SUMS 2>/dev/null || true; } |
    wc -l)
  if [ "$2" = kept ]; then
    [ "$left" -eq 4 ] || Fail "$1: a configure of the same settings removed files to ship"
  else
    [ "$left" -eq 0 ] || Fail "$1: a configure of other settings left $left files to ship"
  fi
}
# Configured again as it is, the folder keeps its release; with any setting
# changed, the release of the old ones goes at once, before any build.
cmake "$work/branded" >>"$work/branded.log" 2>&1 || Fail "branded: $(cat "$work/branded.log")"
ExpectShippable branded kept
for setting in DPLAUNCH_PRODUCT_NAME=Other DPLAUNCH_COMPANY_NAME=Other \
  DPLAUNCH_LEGAL_COPYRIGHT=Other DPLAUNCH_PRODUCT_URL=https://other.example/; do
  Release branded
  cmake "$work/branded" "-D$setting" >>"$work/branded.log" 2>&1 || Fail "branded: $setting refused"
  ExpectShippable branded removed
done
# A company's own copyright stands as given.
Release branded
ExpectField dplaunch.exe CompanyName Other
ExpectField dplaunch.exe LegalCopyright Other

cmake --preset windows-release -S "$source_dir" -B "$work/alone" \
  -DDPLAUNCH_MINGW64_CXX=x86_64-w64-mingw32-g++-absent >"$work/alone.log" 2>&1 &&
  cmake --build "$work/alone" >>"$work/alone.log" 2>&1 ||
  Fail "the launcher alone did not build without the 64-bit compiler: $(cat "$work/alone.log")"
[ -f "$work/alone/dplaunch.exe" ] || Fail "the launcher alone: no dplaunch.exe"

status=0
"$source_dir/scripts/wine-tests" "$work/absent/dplaunch.exe" >"$work/wine.log" 2>&1 || status=$?
[ "$status" -eq 2 ] || Fail "the Wine suite on a missing launcher exited with $status"
[ "$(wc -l <"$work/wine.log")" -eq 1 ] && grep -qF "$work/absent/dplaunch.exe" "$work/wine.log" ||
  Fail "the Wine suite on a missing launcher said: $(cat "$work/wine.log")"
echo "ok configure"
rm -rf "$work"
