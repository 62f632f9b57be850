#!/usr/bin/env bash
# check_configure.sh SOURCE WORK: what a newcomer trips on when configuring
# and running, beyond each setting's own values (setting_checks_test.py): a
# configure that fails for the signing settings leaves nothing to ship; a
# build with other settings than the default says so in its launchers'
# version resources and its ZIP's name, a folder set back makes the default
# again, and a configure of any changed setting removes the release of the
# old ones at once; the author's names arrive in the version resource as
# given, with nothing expanded, and a name cleared leaves no file of it in
# the build folder; the launcher alone builds without the 64-bit compiler;
# the Wine suite given a launcher that is not there stops with one clear
# error.
set -euo pipefail

source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Each setting's values, taken and refused, are setting_checks_test.py's.
keys="$work/keys"
mkdir -p "$keys"
touch "$keys/signer.pem" "$keys/signer.key"

# expect_comments FOLDER LAUNCHER TEXT: the launcher's Comments are TEXT, or
# it has none when TEXT is empty.
expect_comments() {
  local comments status=0
  comments=$(python3 -m dplaunch_tools.pe.version "$work/$1/$2" Comments) || status=$?
  if [ -z "$3" ]; then
    [ "$status" -eq 1 ] || fail "$1/$2: Comments '$comments' in a default build"
  else
    [ "$status" -eq 0 ] && [ "$comments" = "$3" ] || fail "$1/$2: Comments '$comments', not '$3'"
  fi
}
# expect_level FOLDER LAUNCHER LEVEL: the launcher's manifest asks for LEVEL.
expect_level() {
  local level
  level=$(python3 -m dplaunch_tools.pe.manifest "$work/$1/$2") ||
    fail "$1/$2: no execution level read"
  [ "$level" = "$3" ] || fail "$1/$2: execution level $level, not $3"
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
expect_comments settings dplaunch.exe \
  "execution level: requireAdministrator; waits for a key after a failure"
expect_comments settings dplaunch-deploy.exe \
  "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8"
release settings -DDPLAUNCH_EXIT_STATUS=tool -DDPLAUNCH_EXECUTION_LEVEL=asInvoker \
  -DDPLAUNCH_FORWARD_ARGUMENTS=yes -DDPLAUNCH_FILE_TEXT=utf-8 -DDPLAUNCH_WAIT_FOR_KEY=always \
  -DDPLAUNCH_DEPLOY_EXECUTION_LEVEL=highestAvailable -DDPLAUNCH_DEPLOY_WAIT_FOR_KEY=after-failure
expect_comments settings dplaunch.exe \
  "exit status: tool; arguments passed on; files and pipes: UTF-8; waits for a key"
expect_comments settings dplaunch-deploy.exe \
  "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8; execution level: highestAvailable; waits for a key after a failure"
expect_level settings dplaunch.exe asInvoker
expect_level settings dplaunch-deploy.exe highestAvailable
zip=dplaunch-1.0.0-win32-tool-forward-utf8-asInvoker-wait-always-deploy-highestAvailable-deploy-wait-after-failure.zip
zips=$(cd "$work/settings" && ls ./*.zip)
[ "$zips" = "./$zip" ] || fail "settings: ZIPs: $zips"
grep -qF "$zip" "$work/settings/SHA256SUMS" ||
  fail "settings: SHA256SUMS: $(cat "$work/settings/SHA256SUMS")"
# Set back, the same folder makes the default build, and no ZIP of the
# other settings stays beside it.
release settings -DDPLAUNCH_EXIT_STATUS=zero -DDPLAUNCH_EXECUTION_LEVEL=requireAdministrator \
  -DDPLAUNCH_FORWARD_ARGUMENTS=OFF -DDPLAUNCH_FILE_TEXT=latin1 -DDPLAUNCH_WAIT_FOR_KEY=after-failure \
  -DDPLAUNCH_DEPLOY_EXECUTION_LEVEL=asInvoker -DDPLAUNCH_DEPLOY_WAIT_FOR_KEY=never
expect_comments settings dplaunch.exe \
  "execution level: requireAdministrator; waits for a key after a failure"
expect_comments settings dplaunch-deploy.exe \
  "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8"
expect_level settings dplaunch.exe requireAdministrator
expect_level settings dplaunch-deploy.exe asInvoker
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
# So do the others: a refused switch, choice, URL or text.
for refused in -DDPLAUNCH_FORWARD_ARGUMENTS=maybe -DDPLAUNCH_WAIT_FOR_KEY=sometimes \
  -DDPLAUNCH_PRODUCT_URL=https://a@b.example/ -DDPLAUNCH_PRODUCT_NAME=$'\u00a0'; do
  release settings -DDPLAUNCH_SIGN_PKCS12= -DDPLAUNCH_SIGN_CERT= -DDPLAUNCH_FORWARD_ARGUMENTS=OFF \
    -DDPLAUNCH_WAIT_FOR_KEY=after-failure -DDPLAUNCH_PRODUCT_URL= -DDPLAUNCH_PRODUCT_NAME=
  if cmake --preset windows-release -S "$source_dir" -B "$work/settings" "$refused" \
    >>"$work/settings.log" 2>&1; then
    fail "settings: $refused configured"
  fi
  left=$(cd "$work/settings" && ls dplaunch.exe dplaunch-deploy.exe ./*.zip SHA256SUMS 2>/dev/null || true)
  [ -z "$left" ] || fail "a configure refusing $refused left: $left"
done

# The author's names, with what a resource compiler, CMake or a shell could
# take for syntax.
product=$'Contoso "Quoted" \\ back\\ %1 \u00e9\u0436\U0001F600 ${CMAKE_SYSTEM_NAME} @PROJECT_VERSION@ $(id) %PATH%'
company=$'Contoso Ltd.; \\" @PROJECT_NAME@'
release branded -DDPLAUNCH_PRODUCT_NAME="$product" -DDPLAUNCH_COMPANY_NAME="$company"
# expect_field LAUNCHER FIELD TEXT: the branded launcher's FIELD is TEXT, to
# the byte.
expect_field() {
  python3 -m dplaunch_tools.pe.version "$work/branded/$1" "$2" >"$work/field.got" ||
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

# Names cleared leave no file that holds them in the build folder.
release cleared -DDPLAUNCH_COMPANY_NAME="Zyxwv Cleared Company" \
  -DDPLAUNCH_PRODUCT_NAME="Zyxwv Cleared Product" -DDPLAUNCH_LEGAL_COPYRIGHT="Zyxwv Cleared (c)"
cmake "$work/cleared" -DDPLAUNCH_COMPANY_NAME= -DDPLAUNCH_PRODUCT_NAME= -DDPLAUNCH_LEGAL_COPYRIGHT= \
  >>"$work/cleared.log" 2>&1 || fail "cleared: $(cat "$work/cleared.log")"
left=$(grep -rlF "Zyxwv Cleared" "$work/cleared" || true)
[ -z "$left" ] || fail "names cleared stay in: $left"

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
