#!/usr/bin/env bash
# check_docs.sh SOURCE BUILD: every DPLAUNCH_* setting the build defines, as
# BUILD's cache holds it, as the settings table has it or as SOURCE's CMake
# files declare it (the host presets' own among them), has its row in the
# settings table of docs/building.md.
set -euo pipefail

source_dir=$1
build=$2
[ -f "$build/CMakeCache.txt" ] || { echo "FAIL: no CMake cache in $build" >&2; exit 1; }
table=$(grep -E '^\| `[A-Z0-9_]+`' "$source_dir/docs/building.md" | cut -d'|' -f2)
mapfile -t settings < <(
  {
    sed -n 's/^\(DPLAUNCH_[A-Z0-9_]*\):.*/\1/p' "$build/CMakeCache.txt"
    python3 -c 'from dplaunch_tools.settings import table; print("\n".join(table.names()))'

    find "$source_dir" -path "$source_dir/build" -prune -o \
      \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
      xargs -0 grep -hoE '(option|find_program)\(DPLAUNCH_[A-Z0-9_]+|set\(DPLAUNCH_[A-Z0-9_]+ [^)]*CACHE' |
      grep -oE 'DPLAUNCH_[A-Z0-9_]+'
  } | sort -u
)
missing=()
for setting in "${settings[@]}"; do
  grep -qF "\`$setting\`" <<<"$table" || missing+=("$setting")
done
if [ "${#missing[@]}" -ne 0 ]; then
  echo "FAIL: docs/building.md has no row for: ${missing[*]}" >&2
  exit 1
fi
echo "ok docs: ${#settings[@]} settings in the table"
