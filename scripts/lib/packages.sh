# shellcheck shell=bash
# Installs the Debian packages that building and testing need, once: a second
# run finds them all and installs nothing. Without root it names the one
# command to run and stops.

DPLAUNCH_PACKAGES=(
  cmake
  g++
  libgtest-dev
  clang-format
  clang-tidy
  clang
  libclang-rt-14-dev
  g++-mingw-w64-i686
  g++-mingw-w64-x86-64
  wine
  wine64
  wine32:i386
  bsdutils
  xvfb
  locales
  python3
  python3-asn1crypto
  python3-cryptography
  openssl
  nsis
  osslsigncode
  black
  flake8
  python3-pep8-naming
  shellcheck
)

missing_packages() {
  local package
  for package in "${DPLAUNCH_PACKAGES[@]}"; do
    # Compared whole rather than piped to grep -q, whose early exit could
    # fail the pipe under pipefail.
    if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
      echo "$package"
    fi
  done
}

has_i386() {
  local architectures
  architectures=$(dpkg --print-foreign-architectures)
  grep -qx i386 <<<"$architectures"
}

ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages)
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    local setup=""
    if ! has_i386; then
      setup="dpkg --add-architecture i386 && "
    fi
    echo "Missing packages; as root, run:" >&2
    echo "  ${setup}apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The 32-bit Windows prefix runs on Wine's i386 build.
  if ! has_i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q </dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# The locales in which the Wine suite shows the system's texts: Wine takes
# the language from them, and writes a console's text to the terminal in
# their charset, which needs them generated.
DPLAUNCH_LOCALES=(pt_PT.UTF-8 de_DE.UTF-8 ru_RU.UTF-8 zh_CN.UTF-8)

missing_locales() {
  local available locale
  available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8$/utf8/')
  for locale in "${DPLAUNCH_LOCALES[@]}"; do
    local wanted
    wanted=$(tr '[:upper:]' '[:lower:]' <<<"$locale" | sed 's/utf-8$/utf8/')
    if ! grep -qxF "$wanted" <<<"$available"; then
      echo "$locale"
    fi
  done
}

ensure_locales() {
  local missing locale
  mapfile -t missing < <(missing_locales)
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locales; as root, add these lines to /etc/locale.gen and run locale-gen:" >&2
    for locale in "${missing[@]}"; do
      echo "  $locale UTF-8" >&2
    done
    exit 1
  fi
  echo "Generating locales: ${missing[*]}"
  for locale in "${missing[@]}"; do
    if ! grep -qxF "$locale UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$locale UTF-8" >>/etc/locale.gen
    fi
  done
  locale-gen >/dev/null
}
