#!/usr/bin/env bash
# sign_launcher.sh --python PYTHON --osslsigncode OSSLSIGNCODE --unsigned UNSIGNED
#                  --out OUT --zip ZIP --sums SUMS --other OTHER --branding BRANDING
#                  --time-file TIME_FILE --timestamp-url TIMESTAMP_URL
#                  --timestamp-seconds TIMESTAMP_SECONDS [-- CREDENTIAL...]:
# each setting by its name, any empty but UNSIGNED, OUT and BRANDING;
# makes OUT, a launcher to ship, from the linked UNSIGNED: signed with
# SHA-256 Authenticode by OSSLSIGNCODE when CREDENTIAL... are given (its own
# arguments for the certificate and key: -certs C -key K, or -pkcs12 P),
# else a copy. The signature's program name and URL are read from
# BRANDING/signed-name.txt and BRANDING/signed-url.txt, as given; the
# program name is then written again in its Unicode form with PYTHON, which
# finds the project's package on PYTHONPATH. The
# signing time is the one in TIME_FILE, the source's own, so that the same
# source, key and certificate give the same bytes; a time-stamp from
# TIMESTAMP_URL, if given, is added last, and a service that has not
# answered within TIMESTAMP_SECONDS stops the build. An interrupt of the
# build stops the signing tool too.
# The password, if any, comes from DPLAUNCH_SIGN_PASSWORD and reaches the
# tools on their standard input or in their environment, never on a command
# line; no terminal is ever asked for it. First of all OUT and the release
# made from an earlier one (ZIP, SUMS) are removed; a failure removes OTHER,
# the folder's other launcher, too, and the unsigned launchers beside
# UNSIGNED, its own and OTHER's namesake, so it leaves nothing that could be
# shipped: no launcher, signed or not, no stale release. The build links
# them again next time.
set -euo pipefail

python="" osslsigncode="" unsigned="" out="" zip="" sums="" other="" branding=""
time_file="" timestamp_url="" timestamp_seconds=""
while [ $# -gt 0 ]; do
  case $1 in
    --python) python=$2 ;;
    --osslsigncode) osslsigncode=$2 ;;
    --unsigned) unsigned=$2 ;;
    --out) out=$2 ;;
    --zip) zip=$2 ;;
    --sums) sums=$2 ;;
    --other) other=$2 ;;
    --branding) branding=$2 ;;
    --time-file) time_file=$2 ;;
    --timestamp-url) timestamp_url=$2 ;;
    --timestamp-seconds) timestamp_seconds=$2 ;;
    --)
      shift
      break
      ;;
    *)
      echo "dplaunch: sign_launcher.sh: no setting $1" >&2
      exit 2
      ;;
  esac
  [ $# -ge 2 ] || { echo "dplaunch: sign_launcher.sh: $1 without its value" >&2; exit 2; }
  shift 2
done
if [ -z "$unsigned" ] || [ -z "$out" ] || [ -z "$branding" ]; then
  echo "dplaunch: sign_launcher.sh: --unsigned, --out and --branding are needed" >&2
  exit 2
fi
partial="$out.signing"
other_unsigned="$(dirname "$unsigned")/$(basename "$other")"
rm -f "$out" "$partial" "$partial.stamped" "$partial.errors" "$zip" "$sums"

fail() {
  rm -f "$partial" "$partial.stamped" "$partial.errors" "$out" "$other" "$unsigned" \
    "$other_unsigned"
  echo "dplaunch: $*; no launcher left" >&2
  exit 1
}

# tool_reason: the signing tool's first line of reason, without its hints
# at its own options (which no setting of the build reaches) or its
# library's error dump.
tool_reason() {
  grep -vE 'option|^[0-9A-F]+:error:|^[[:space:]]*$' "$partial.errors" 2>/dev/null | head -n 1 ||
    true
}

# The signing tool runs in a session of its own, where it has no terminal
# to ask for anything, so an interrupt of the build does not reach it:
# it is passed on here, and the run ends as a failure.
child=""
on_signal() {
  trap - INT TERM HUP
  if [ -n "$child" ]; then
    kill -TERM "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  fail "stopped by a signal while signing $unsigned"
}
trap on_signal INT TERM HUP

# run_alone SECONDS COMMAND...: runs COMMAND in a session of its own, its
# output dropped, its errors kept in $partial.errors, and its input as this
# script's, ended after SECONDS (0: no limit); its status, 124 when the
# limit ended it.
run_alone() {
  local seconds=$1 status=0
  shift
  # Its input named, as a command in the background would get none.
  timeout --kill-after=5 "$seconds" setsid "$@" <&0 >/dev/null 2>"$partial.errors" &
  child=$!
  # A signal that arrives here runs on_signal at once.
  wait "$child" || status=$?
  child=""
  return "$status"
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
      fail "the PKCS#12 file $2 needs its password: set DPLAUNCH_SIGN_PASSWORD in the build's environment"
      ;;
    -certs)
      if grep -q 'ENCRYPTED' "$4"; then
        fail "the key $4 is encrypted: set DPLAUNCH_SIGN_PASSWORD in the build's environment"
      fi
      ;;
  esac
fi

# A certificate that Windows would not take for code (expired, not yet
# valid, or for other uses), or a key of none, signs nothing; the check's
# one line is the refusal's.
reason=$("$python" -m dplaunch_tools.signing.certificate_check "$@" </dev/null 2>&1) ||
  fail "${reason#dplaunch: }"

signing_time=$(cat "$time_file") || fail "no signing time in $time_file"
arguments=(sign -h sha256 -n "$(cat "$branding/signed-name.txt")" -time "$signing_time" "$@")
url=$(cat "$branding/signed-url.txt")
if [ -n "$url" ]; then
  arguments+=(-i "$url")
fi
status=0
# In a session of its own the tool has no terminal to ask, whatever it finds
# that needs a password. An empty password, a PKCS#12 file's without one,
# is none to read: the tool refuses to read an empty one.
if [ -n "${DPLAUNCH_SIGN_PASSWORD:-}" ]; then
  run_alone 0 "$osslsigncode" "${arguments[@]}" -readpass - -in "$unsigned" -out "$partial" \
    < <(printf '%s' "$DPLAUNCH_SIGN_PASSWORD") || status=$?
else
  run_alone 0 "$osslsigncode" "${arguments[@]}" -in "$unsigned" -out "$partial" </dev/null ||
    status=$?
fi
if [ "$status" -ne 0 ] || [ ! -s "$partial" ]; then
  fail "signing $unsigned failed: osslsigncode: $(tool_reason)"
fi
"$python" -m dplaunch_tools.signing.program_name "$partial" "$branding/signed-name.txt" "$@" \
  </dev/null || fail "signing $unsigned failed"
# The time-stamp countersigns the signature as it now stands.
if [ -n "$timestamp_url" ]; then
  status=0
  run_alone "$timestamp_seconds" "$osslsigncode" add -h sha256 -ts "$timestamp_url" \
    -in "$partial" -out "$partial.stamped" </dev/null || status=$?
  if [ "$status" -eq 124 ]; then
    fail "the time-stamping service $timestamp_url did not answer within $timestamp_seconds s (DPLAUNCH_SIGN_TIMESTAMP_SECONDS)"
  fi
  [ "$status" -eq 0 ] || fail "time-stamping $unsigned at $timestamp_url failed: osslsigncode: $(tool_reason)"
  mv -f "$partial.stamped" "$partial"
fi
rm -f "$partial.errors"
chmod --reference="$unsigned" "$partial"
mv -f "$partial" "$out"
