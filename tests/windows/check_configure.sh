#!/usr/bin/env bash
# check_configure.sh SOURCE WORK: what a newcomer trips on when configuring
# and running: a bad setting is named with its value, a missing signing file
# by its path, signing settings that go together when given alone; the launcher alone
# builds without the 64-bit compiler, and the tests without it say which
# package to install; the Wine suite given a launcher that is not there
# stops with one clear error.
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
ExpectConfigureFails tests-without-64-bit-compiler "install Debian's g++-mingw-w64-x86-64" \
  -DBUILD_TESTING=ON -DDPLAUNCH_MINGW64_CXX=x86_64-w64-mingw32-g++-absent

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
