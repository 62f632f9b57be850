#!/usr/bin/env bash
# sign_launcher.sh UNSIGNED OUT ZIP SUMS OTHER BRANDING TIMESTAMP_URL
#                  [CREDENTIAL...]:
# makes OUT, a launcher to ship, from the linked UNSIGNED: signed with
# SHA-256 Authenticode when CREDENTIAL... are given (osslsigncode's own
# arguments for the certificate and key: -certs C -key K, or -pkcs12 P),
# else a copy. The signature's program name and URL are read from
# BRANDING/signed-name.txt and BRANDING/signed-url.txt, as given.
# The password, if any, comes from DPLAUNCH_SIGN_PASSWORD and reaches the
# tool on its standard input, never on a command line; no terminal is ever
# asked for it. First of all OUT and the release made from an earlier one
# (ZIP, SUMS) are removed; a failure removes OTHER, the folder's other
# launcher, too, so it leaves nothing that could be shipped: no launcher,
# no stale release.
set -euo pipefail

unsigned=$1
out=$2
zip=$3
sums=$4
other=$5
branding=$6
timestamp_url=$7
shift 7
partial="$out.signing"
rm -f "$out" "$partial" "$zip" "$sums"

Fail() {
  rm -f "$partial" "$out" "$other"
  echo "dplaunch: $*; no launcher left" >&2
  exit 1
}

if [ $# -eq 0 ]; then
  cp "$unsigned" "$partial"
  mv -f "$partial" "$out"
  exit 0
fi

# Without a password the signing tool would ask a terminal for it and wait.
if [ -z "${DPLAUNCH_SIGN_PASSWORD+set}" ]; then
  case "$1" in
    -pkcs12)
      Fail "the PKCS#12 file $2 needs its password: set DPLAUNCH_SIGN_PASSWORD in the build's environment"
      ;;
    -certs)
      if grep -q 'ENCRYPTED' "$4"; then
        Fail "the key $4 is encrypted: set DPLAUNCH_SIGN_PASSWORD in the build's environment"
      fi
      ;;
  esac
fi

arguments=(sign -h sha256 -n "$(cat "$branding/signed-name.txt")" "$@")
url=$(cat "$branding/signed-url.txt")
if [ -n "$url" ]; then
  arguments+=(-i "$url")
fi
if [ -n "$timestamp_url" ]; then
  arguments+=(-ts "$timestamp_url")
fi
status=0
# In a session of its own the tool has no terminal to ask, whatever it finds
# that needs a password.
if [ -n "${DPLAUNCH_SIGN_PASSWORD+set}" ]; then
  printf '%s' "$DPLAUNCH_SIGN_PASSWORD" |
    setsid -w osslsigncode "${arguments[@]}" -readpass - -in "$unsigned" -out "$partial" \
      >/dev/null || status=$?
else
  setsid -w osslsigncode "${arguments[@]}" -in "$unsigned" -out "$partial" </dev/null \
    >/dev/null || status=$?
fi
if [ "$status" -ne 0 ] || [ ! -s "$partial" ]; then
  Fail "signing $unsigned failed (osslsigncode's reason above)"
fi
chmod --reference="$unsigned" "$partial"
mv -f "$partial" "$out"
