#!/usr/bin/env bash
# build_option_launcher.sh SOURCE FOLDER CACHE-ARGUMENT...: configures a
# release build folder of SOURCE with those settings, as a user would, and
# builds its shipped launchers there, unsigned.
set -euo pipefail

source_dir=$1
folder=$2
shift 2
rm -rf "$folder"
cmake --preset windows-release -S "$source_dir" -B "$folder" "$@" >"$folder.log" 2>&1 &&
  cmake --build "$folder" >>"$folder.log" 2>&1 ||
  { cat "$folder.log" >&2; exit 1; }
echo "ok built with $*: $folder"
