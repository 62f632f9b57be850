#!/usr/bin/env bash
# sign_launcher.sh EXE TIMESTAMP_URL CREDENTIAL...: signs EXE in place with
# SHA-256 Authenticode, CREDENTIAL... being osslsigncode's own arguments for
# the certificate and key (-certs C -key K, or -pkcs12 P). The password, if
# any, comes from DPLAUNCH_SIGN_PASSWORD and reaches the tool on its standard
# input, never on a command line. On any failure EXE is removed: the build
# fails and leaves nothing that could pass for a signed file.
set -euo pipefail

exe=$1
timestamp_url=$2
shift 2
signing="$exe.signing"
rm -f "$signing"

arguments=(sign -h sha256 -n dplaunch "$@")
if [ -n "$timestamp_url" ]; then
  arguments+=(-ts "$timestamp_url")
fi
status=0
if [ -n "${DPLAUNCH_SIGN_PASSWORD+set}" ]; then
  printf '%s' "$DPLAUNCH_SIGN_PASSWORD" |
    osslsigncode "${arguments[@]}" -readpass - -in "$exe" -out "$signing" >/dev/null || status=$?
else
  osslsigncode "${arguments[@]}" -in "$exe" -out "$signing" </dev/null >/dev/null || status=$?
fi
if [ "$status" -ne 0 ] || [ ! -s "$signing" ]; then
  rm -f "$signing" "$exe"
  echo "dplaunch: signing $exe failed (osslsigncode's reason above); no launcher left" >&2
  exit 1
fi
chmod --reference="$exe" "$signing"
mv -f "$signing" "$exe"
