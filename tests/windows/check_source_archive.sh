#!/usr/bin/env bash
# check_source_archive.sh SOURCE WORK: the release built from a `git archive`
# of SOURCE's last commit is, to the byte, the release of a clone of that
# commit; and a tree with neither a commit time nor SOURCE_DATE_EPOCH (here
# inside another checkout, whose time is not its own) makes no release and
# says why.
set -euo pipefail

source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/archive"
unset SOURCE_DATE_EPOCH

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null ||
  Fail "$source_dir is not a git checkout with a commit"
git clone -q "$source_dir" "$work/clone"
git -C "$source_dir" archive HEAD | tar -x -C "$work/archive"

# Release TREE: builds the release of TREE in TREE/build; its output goes to
# TREE.log.
Release() {
  cmake --preset windows-release -S "$work/$1" -B "$work/$1/build" >"$work/$1.log" 2>&1 &&
    cmake --build "$work/$1/build" --target release >>"$work/$1.log" 2>&1
}

Release clone || Fail "the clone's release: $(cat "$work/clone.log")"
Release archive || Fail "the archive's release: $(cat "$work/archive.log")"
for file in dplaunch.exe dplaunch-deploy.exe "$(cd "$work/clone/build" && ls dplaunch-*-win32*.zip)" SHA256SUMS; do
  cmp "$work/clone/build/$file" "$work/archive/build/$file" ||
    Fail "the archive's $file is not the clone's"
done

cp -r "$work/archive" "$work/timeless"
rm -rf "$work/timeless/build"
printf '$Format:%%ct$\n' >"$work/timeless/cmake/commit-time.txt"
if Release timeless; then
  Fail "a release without any commit time succeeded"
fi
grep -qF "no commit time" "$work/timeless.log" || Fail "no reason given: $(cat "$work/timeless.log")"
[ -z "$(ls "$work/timeless/build" | grep -E '\.zip$|^SHA256SUMS$|^dplaunch\.exe$' || true)" ] ||
  Fail "a release without any commit time left files to ship"
echo "ok source archive: $(head -1 "$work/archive/build/SHA256SUMS")"
rm -rf "$work"
