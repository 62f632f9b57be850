#!/usr/bin/env bash
# check_signing.sh SOURCE WORK VERSION: release builds of SOURCE signed with a
# throwaway self-signed certificate, made here, against one unsigned build.
# A signed launcher verifies against the certificate and, with its signature
# removed, is the unsigned file to the byte; the ZIP and SHA256SUMS hold the
# signed file; the password shows nowhere; and bad input fails: a missing
# file at configure time, naming it, a wrong key or password at build time
# with the signing tool's reason and no launcher left. The PEM-signed
# launcher stays at WORK/pem/dplaunch.exe for the Wine suite.
set -euo pipefail

source_dir=$1
work=$2
version=$3
rm -rf "$work"
mkdir -p "$work/keys"
keys="$work/keys"
password='correct horse 4 battery'

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

MakeCertificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" \
    -addext extendedKeyUsage=codeSigning -keyout "$keys/$1.key" -out "$keys/$1.pem" 2>/dev/null
}
MakeCertificate signer
MakeCertificate stranger
openssl pkcs12 -export -in "$keys/signer.pem" -inkey "$keys/signer.key" -out "$keys/signer.p12" \
  -passout "pass:$password"

# Configure FOLDER [CACHE-ARGUMENT...]
Configure() {
  local folder=$1
  shift
  cmake --preset windows-release -S "$source_dir" -B "$work/$folder" "$@" >"$work/$folder.log" 2>&1
}

# Build FOLDER TARGET: the build's whole output goes to FOLDER.log.
Build() {
  cmake --build "$work/$1" --target "$2" >>"$work/$1.log" 2>&1
}

ExpectVerifies() {
  osslsigncode verify -CAfile "$keys/signer.pem" -in "$1" >/dev/null 2>&1 ||
    Fail "$1 does not verify against the signing certificate"
}

ExpectSignatureOnly() {
  osslsigncode remove-signature -in "$1" -out "$1.stripped" >/dev/null
  cmp "$1.stripped" "$work/unsigned/dplaunch.exe" ||
    Fail "$1 without its signature is not the unsigned launcher"
}

Configure unsigned
Build unsigned dplaunch

Configure pem -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
Build pem dplaunch
ExpectVerifies "$work/pem/dplaunch.exe"
ExpectSignatureOnly "$work/pem/dplaunch.exe"
# The release made from it holds the signed file, as the unsigned one would.
"$(dirname "$0")/check_package.sh" "$work/pem" "$work/pem/dplaunch.exe" "$version" >/dev/null

Configure pkcs12 -DDPLAUNCH_SIGN_PKCS12="$keys/signer.p12"
DPLAUNCH_SIGN_PASSWORD=$password Build pkcs12 dplaunch || Fail "PKCS#12 signing failed: $(cat "$work/pkcs12.log")"
ExpectVerifies "$work/pkcs12/dplaunch.exe"
ExpectSignatureOnly "$work/pkcs12/dplaunch.exe"
DPLAUNCH_SIGN_PASSWORD=$password cmake --build "$work/pkcs12" --target dplaunch --verbose --clean-first \
  >>"$work/pkcs12.log" 2>&1
if grep -rqF "$password" "$work/pkcs12.log" "$work/pkcs12/CMakeCache.txt" "$work/pkcs12/CMakeFiles"; then
  Fail "the password shows in the build's output or files"
fi

# ExpectBuildFails FOLDER REASON: the build fails, the signing tool's reason
# shows, and there is no launcher where the signed one is expected.
ExpectBuildFails() {
  if Build "$1" dplaunch; then
    Fail "$1: the build succeeded"
  fi
  grep -qF "$2" "$work/$1.log" || Fail "$1: no '$2' in the output: $(cat "$work/$1.log")"
  [ ! -e "$work/$1/dplaunch.exe" ] || Fail "$1: a launcher was left behind"
  [ ! -e "$work/$1/dplaunch.exe.signing" ] || Fail "$1: a half-signed file was left behind"
}

Configure wrong-password -DDPLAUNCH_SIGN_PKCS12="$keys/signer.p12"
DPLAUNCH_SIGN_PASSWORD=wrong ExpectBuildFails wrong-password "Wrong password"
Configure wrong-key -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/stranger.key"
ExpectBuildFails wrong-key "key values mismatch"

# The signing step itself removes what it could not sign, whatever the build
# tool does with a failed step's output.
cp "$work/unsigned/dplaunch.exe" "$work/direct.exe"
if "$source_dir/cmake/sign_launcher.sh" "$work/direct.exe" "" -certs "$keys/signer.pem" \
  -key "$keys/stranger.key" >"$work/direct.log" 2>&1; then
  Fail "signing with the wrong key succeeded"
fi
[ ! -e "$work/direct.exe" ] || Fail "the signing step left the unsigned launcher behind"

# ExpectConfigureFails FOLDER TEXT CACHE-ARGUMENT...
ExpectConfigureFails() {
  local folder=$1 text=$2
  shift 2
  if Configure "$folder" "$@"; then
    Fail "$folder: configuring succeeded"
  fi
  # CMake folds long messages over lines.
  tr -s ' \n' '  ' <"$work/$folder.log" | grep -qF "$text" ||
    Fail "$folder: no '$text' in: $(cat "$work/$folder.log")"
}
ExpectConfigureFails missing-cert "DPLAUNCH_SIGN_CERT: no such file: $keys/absent.pem" \
  -DDPLAUNCH_SIGN_CERT="$keys/absent.pem" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"
ExpectConfigureFails missing-key "DPLAUNCH_SIGN_KEY: no such file: $keys/absent.key" \
  -DDPLAUNCH_SIGN_CERT="$keys/signer.pem" -DDPLAUNCH_SIGN_KEY="$keys/absent.key"
ExpectConfigureFails missing-pkcs12 "DPLAUNCH_SIGN_PKCS12: no such file: $keys/absent.p12" \
  -DDPLAUNCH_SIGN_PKCS12="$keys/absent.p12"
ExpectConfigureFails key-alone "go together" -DDPLAUNCH_SIGN_KEY="$keys/signer.key"

echo "ok signing"
