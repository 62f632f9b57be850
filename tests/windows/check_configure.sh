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

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_configure_fails NAME TEXT CACHE-ARGUMENT...
expect_configure_fails() {
  local name=$1 text=$2
  shift 2
  if cmake --preset windows-release -S "$source_dir" -B "$work/$name" "$@" >"$work/$name.log" 2>&1; then
    fail "$name: configuring succeeded"
  fi
  # CMake folds long messages over lines.
  tr -s ' \n' '  ' <"$work/$name.log" | grep -qF "$text" ||
    fail "$name: no '$text' in: $(cat "$work/$name.log")"
}

expect_configure_fails execution-level "DPLAUNCH_EXECUTION_LEVEL is 'asAdmin'" \
  -DDPLAUNCH_EXECUTION_LEVEL=asAdmin
expect_configure_fails exit-status "DPLAUNCH_EXIT_STATUS is 'always'" -DDPLAUNCH_EXIT_STATUS=always
expect_configure_fails long-name "DPLAUNCH_PRODUCT_NAME has 300 UTF-16 units" \
  -DDPLAUNCH_PRODUCT_NAME="$(printf 'n%.0s' {1..300})"
expect_configure_fails not-utf8 "DPLAUNCH_COMPANY_NAME is not UTF-8" \
  -DDPLAUNCH_COMPANY_NAME=$'Caf\xe9'
expect_configure_fails line-break "DPLAUNCH_COMPANY_NAME holds the control character U+000A" \
  -DDPLAUNCH_COMPANY_NAME=$'Contoso\nLtd.'
# Each switch takes CMake's own true and false words alone; each URL is a
# web address with a host, and no other kind of link.
while read -r name variable value; do
  expect_configure_fails "$name" "$variable is '$value'; it must be" "-D$variable=$value"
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
expect_configure_fails name-257 "DPLAUNCH_PRODUCT_NAME has 257 UTF-16 units" \
  -DDPLAUNCH_PRODUCT_NAME="$(printf 'n%.0s' {1..257})"
# repeat COUNT TEXT: TEXT COUNT times.
repeat() {
  local i
  for ((i = 0; i < $1; i++)); do printf '%s' "$2"; done
}
expect_configure_fails name-pairs "DPLAUNCH_PRODUCT_NAME has 258 UTF-16 units" \
  -DDPLAUNCH_PRODUCT_NAME="$(repeat 129 $'\U0001F600')"
expect_configure_fails name-delete "DPLAUNCH_COMPANY_NAME holds the control character U+007F" \
  -DDPLAUNCH_COMPANY_NAME=$'Contoso\x7f'
for name in "$(repeat 256 n)" "$(repeat 128 $'\U0001F600')"; do
  cmake --preset windows-release -S "$source_dir" -B "$work/name-256" -DDPLAUNCH_PRODUCT_NAME="$name" \
    >"$work/name-256.log" 2>&1 || fail "a name of 256 UTF-16 units refused: $(cat "$work/name-256.log")"
done
expect_configure_fails url-blank "DPLAUNCH_PRODUCT_URL is 'https://x.example/a b'" \
  -DDPLAUNCH_PRODUCT_URL="https://x.example/a b"
expect_configure_fails url-letters $'DPLAUNCH_PRODUCT_URL is \'https://x.example/\u00e9\'' \
  -DDPLAUNCH_PRODUCT_URL=$'https://x.example/\u00e9'
# The signing settings are checked for existence and for going together;
# empty files serve.
keys="$work/keys"
mkdir -p "$keys"
touch "$keys/signer.pem" "$keys/signer.key"
expect_configure_fails missing-cert "DPLAUNCH_SIGN_CERT: no such file: $keys/absent.pem" \
  -DDPLAUNCH_SIGN_CERT="$keys/absent.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
expect_configure_fails missing-key "DPLAUNCH_SIGN_KEY: no such file: $keys/absent.key" \
  -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/absent.key"
expect_configure_fails missing-pkcs12 "DPLAUNCH_SIGN_PKCS12: no such file: $keys/absent.p12" \
  -DDPLAUNCH_SIGN_PKCS12="$keys/absent.p12"
expect_configure_fails key-alone "go together" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
expect_configure_fails timestamp-url "DPLAUNCH_SIGN_TIMESTAMP_URL is 'not a url'; it must be" \
  -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key" \
  -DDPLAUNCH_SIGN_TIMESTAMP_URL="not a url"
# What the checks take: true and false words in any case, and URLs with a
# port, a path, a query or an address.
while read -r name arguments; do
  read -ra arguments <<<"$arguments"
  cmake --preset windows-release -S "$source_dir" -B "$work/$name" "${arguments[@]}" \
    >"$work/$name.log" 2>&1 || fail "$name: refused: $(cat "$work/$name.log")"
done <<'ROWS'
taken-words -DDPLAUNCH_FORWARD_ARGUMENTS=yes -DBUILD_TESTING=Off -DDPLAUNCH_WERROR=false
taken-url-port -DDPLAUNCH_PRODUCT_URL=HTTPS://Drivers.Contoso.example:8443/a/b?c=d#e
taken-url-http -DDPLAUNCH_PRODUCT_URL=http://192.0.2.7
taken-url-ipv6 -DDPLAUNCH_PRODUCT_URL=https://[2001:db8::1]/drivers
ROWS
expect_configure_fails tests-without-64-bit-compiler "install Debian's g++-mingw-w64-x86-64" \
  -DBUILD_TESTING=ON -DDPLAUNCH_MINGW64_CXX=x86_64-w64-mingw32-g++-absent

# expect_comments FOLDER LAUNCHER TEXT: the launcher's Comments are TEXT, or
# it has none when TEXT is empty.
expect_comments() {
  local comments status=0
  comments=$(python3 "$source_dir/scripts/lib/version_strings.py" "$work/$1/$2" Comments) || status=$?
  if [ -z "$3" ]; then
    [ "$status" -eq 1 ] || fail "$1/$2: Comments '$comments' in a default build"
  else
    [ "$status" -eq 0 ] && [ "$comments" = "$3" ] || fail "$1/$2: Comments '$comments', not '$3'"
  fi
}
# release FOLDER CACHE-ARGUMENT...: configures and builds FOLDER's release.
release() {
  local folder=$1
  shift
  cmake --preset windows-release -S "$source_dir" -B "$work/$folder" "$@" >>"$work/$folder.log" 2>&1 &&
    cmake --build "$work/$folder" --target release >>"$work/$folder.log" 2>&1 ||
    fail "$folder: $(cat "$work/$folder.log")"
}
# From the default to other settings, whose ZIP alone stays.
release settings
release settings -DDPLAUNCH_EXIT_STATUS=tool -DDPLAUNCH_EXECUTION_LEVEL=requireAdministrator \
  -DDPLAUNCH_FORWARD_ARGUMENTS=yes -DDPLAUNCH_FILE_TEXT=utf-8
expect_comments settings dplaunch.exe \
  "exit status: tool; arguments passed on; files and pipes: UTF-8; execution level: requireAdministrator"
expect_comments settings dplaunch-deploy.exe \
  "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8; execution level: requireAdministrator"
zip=dplaunch-1.0.0-win32-tool-forward-utf8-requireAdministrator.zip
zips=$(cd "$work/settings" && ls ./*.zip)
[ "$zips" = "./$zip" ] || fail "settings: ZIPs: $zips"
grep -qF "$zip" "$work/settings/SHA256SUMS" ||
  fail "settings: SHA256SUMS: $(cat "$work/settings/SHA256SUMS")"
# Set back, the same folder makes the default build, and no ZIP of the
# other settings stays beside it.
release settings -DDPLAUNCH_EXIT_STATUS=zero -DDPLAUNCH_EXECUTION_LEVEL=asInvoker \
  -DDPLAUNCH_FORWARD_ARGUMENTS=OFF -DDPLAUNCH_FILE_TEXT=latin1
expect_comments settings dplaunch.exe ""
expect_comments settings dplaunch-deploy.exe \
  "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8"
zips=$(cd "$work/settings" && ls ./*.zip)
[ "$zips" = "./dplaunch-1.0.0-win32.zip" ] || fail "settings set back: ZIPs: $zips"
# Signing settings refused at configure time take the release made before
# with them.
if cmake --preset windows-release -S "$source_dir" -B "$work/settings" \
  -DDPLAUNCH_SIGN_PKCS12="$keys/signer.key" -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" \
  >>"$work/settings.log" 2>&1; then
  fail "settings: PKCS#12 and PEM together configured"
fi
left=$(cd "$work/settings" && ls dplaunch.exe dplaunch-deploy.exe ./*.zip SHA256SUMS 2>/dev/null || true)
[ -z "$left" ] || fail "a refused signing configure left: $left"

# The author's names, with what a resource compiler, CMake or a shell could
# take for syntax.
product=$'Contoso "Quoted" \\ back\\ %1 \u00e9\u0436\U0001F600 ${CMAKE_SYSTEM_NAME} @PROJECT_VERSION@ $(id) %PATH%'
company=$'Contoso Ltd.; \\" @PROJECT_NAME@'
release branded -DDPLAUNCH_PRODUCT_NAME="$product" -DDPLAUNCH_COMPANY_NAME="$company"
# expect_field LAUNCHER FIELD TEXT: the branded launcher's FIELD is TEXT, to
# the byte.
expect_field() {
  python3 "$source_dir/scripts/lib/version_strings.py" "$work/branded/$1" "$2" >"$work/field.got" ||
    fail "branded $1: no $2"
  printf '%s' "$3" >"$work/field.want"
  cmp -s "$work/field.want" "$work/field.got" || fail "branded $1: $2 is '$(cat -A "$work/field.got")'"
}
for launcher in dplaunch.exe dplaunch-deploy.exe; do
  expect_field "$launcher" ProductName "$product"
  expect_field "$launcher" FileDescription "$product"
  expect_field "$launcher" CompanyName "$company"
  expect_field "$launcher" LegalCopyright "Copyright (c) $company"
done
# expect_shippable FOLDER WORD: the folder's launchers, ZIP and SHA256SUMS are
# all there (WORD "kept") or none of them is (WORD "removed").
expect_shippable() {
  local left
  left=$(cd "$work/$1" && { ls dplaunch.exe dplaunch-deploy.exe ./*.zip SHA256SUMS 2>/dev/null || true; } |
    wc -l)
  if [ "$2" = kept ]; then
    [ "$left" -eq 4 ] || fail "$1: a configure of the same settings removed files to ship"
  else
    [ "$left" -eq 0 ] || fail "$1: a configure of other settings left $left files to ship"
  fi
}
# Configured again as it is, the folder keeps its release; with any setting
# changed, the release of the old ones goes at once, before any build.
cmake "$work/branded" >>"$work/branded.log" 2>&1 || fail "branded: $(cat "$work/branded.log")"
expect_shippable branded kept
for setting in DPLAUNCH_PRODUCT_NAME=Other DPLAUNCH_COMPANY_NAME=Other \
  DPLAUNCH_LEGAL_COPYRIGHT=Other DPLAUNCH_PRODUCT_URL=https://other.example/; do
  release branded
  cmake "$work/branded" "-D$setting" >>"$work/branded.log" 2>&1 || fail "branded: $setting refused"
  expect_shippable branded removed
done
# A company's own copyright stands as given.
release branded
expect_field dplaunch.exe CompanyName Other
expect_field dplaunch.exe LegalCopyright Other

cmake --preset windows-release -S "$source_dir" -B "$work/alone" \
  -DDPLAUNCH_MINGW64_CXX=x86_64-w64-mingw32-g++-absent >"$work/alone.log" 2>&1 &&
  cmake --build "$work/alone" >>"$work/alone.log" 2>&1 ||
  fail "the launcher alone did not build without the 64-bit compiler: $(cat "$work/alone.log")"
[ -f "$work/alone/dplaunch.exe" ] || fail "the launcher alone: no dplaunch.exe"

status=0
"$source_dir/scripts/wine-tests" "$work/absent/dplaunch.exe" >"$work/wine.log" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the Wine suite on a missing launcher exited with $status"
[ "$(wc -l <"$work/wine.log")" -eq 1 ] && grep -qF "$work/absent/dplaunch.exe" "$work/wine.log" ||
  fail "the Wine suite on a missing launcher said: $(cat "$work/wine.log")"
echo "ok configure"
rm -rf "$work"
