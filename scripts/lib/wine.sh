# shellcheck shell=bash
# Wine prefixes for running the launcher: a 64-bit Windows (win64, where the
# 32-bit launcher runs under WOW64) and a 32-bit one (win32). They live under
# the build folder and are created once.

DPLAUNCH_WINE_ROOT=${DPLAUNCH_WINE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wine}

# use_wine_prefix NAME: points the wine commands of this shell at prefix NAME.
use_wine_prefix() {
  export WINEPREFIX="$DPLAUNCH_WINE_ROOT/$1"
  export WINEARCH="$1"
  export WINEDEBUG=-all
  # No Mono or Gecko: their installers would try to download.
  export WINEDLLOVERRIDES="mscoree=;mshtml="
}

# start_wine_prefix NAME: creates the prefix if needed and keeps its server and
# background services running until stop_wine_prefix.
start_wine_prefix() {
  use_wine_prefix "$1"
  if [ ! -f "$WINEPREFIX/.dplaunch-ready" ]; then
    echo "Creating the $1 Wine prefix (once)..."
    rm -rf "$WINEPREFIX"
    mkdir -p "$DPLAUNCH_WINE_ROOT"
    wineboot --init </dev/null >/dev/null 2>&1
    wineserver --wait
    touch "$WINEPREFIX/.dplaunch-ready"
  fi
  # Fails only when a server for the prefix runs already, which serves too.
  wineserver --persistent 2>/dev/null || true
  # Wine's services start with the first program and keep its standard
  # handles; started here on /dev/null, they hold no pipe of a test open.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
}

stop_wine_prefix() {
  use_wine_prefix "$1"
  wineserver --kill >/dev/null 2>&1 || true
}
