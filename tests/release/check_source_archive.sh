#!/usr/bin/env bash
# check_source_archive.sh SOURCE WORK: the release built from a `git archive`
# of SOURCE's tree as it stands is, to the byte, the release that the
# windows-release workflow makes in a clone of it; and a tree with neither a commit time nor SOURCE_DATE_EPOCH (here
# inside another checkout, whose time is not its own) makes no release and
# says why.
set -euo pipefail

source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/archive"
unset SOURCE_DATE_EPOCH

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null ||
  fail "$source_dir is not a git checkout with a commit"
# The tree as it stands, changes not yet committed included, committed in a
# repository of its own at the time of SOURCE's last commit.
snapshot="$work/snapshot"
mapfile -d '' -t files < <(git -C "$source_dir" ls-files -z --cached --others --exclude-standard)
for file in "${files[@]}"; do
  # Removed in the work tree but not yet in the index.
  [ -f "$source_dir/$file" ] || continue
  mkdir -p "$snapshot/$(dirname "$file")"
  cp -p "$source_dir/$file" "$snapshot/$file"
done
commit_time=$(git -C "$source_dir" log -1 --format=%ct)
git -C "$snapshot" init -q
git -C "$snapshot" add -A
GIT_AUTHOR_DATE="@$commit_time" GIT_COMMITTER_DATE="@$commit_time" \
  git -C "$snapshot" -c user.name=dplaunch -c user.email=dplaunch@example.invalid \
  commit -q -m "the tree as it stands"
git clone -q "$snapshot" "$work/clone"
git -C "$snapshot" archive HEAD | tar -x -C "$work/archive"

# release TREE: builds the release of TREE in TREE/build; its output goes to
# TREE.log.
release() {
  cmake --preset windows-release -S "$work/$1" -B "$work/$1/build" >"$work/$1.log" 2>&1 &&
    cmake --build "$work/$1/build" --target release >>"$work/$1.log" 2>&1
}

# The clone's release is made by the one command the README gives.
(cd "$work/clone" && cmake --workflow --preset windows-release) >"$work/clone.log" 2>&1 ||
  fail "the clone's release workflow: $(cat "$work/clone.log")"
release archive || fail "the archive's release: $(cat "$work/archive.log")"
for file in dplaunch.exe dplaunch-deploy.exe "$(cd "$work/archive/build" && ls dplaunch-*-win32*.zip)" SHA256SUMS; do
  [ -f "$work/clone/build/windows-release/$file" ] || fail "the release workflow made no $file"
  cmp "$work/clone/build/windows-release/$file" "$work/archive/build/$file" ||
    fail "the archive's $file is not the clone's"
done

cp -r "$work/archive" "$work/timeless"
rm -rf "$work/timeless/build"
printf '$Format:%%ct$\n' >"$work/timeless/cmake/commit-time.txt"
if release timeless; then
  fail "a release without any commit time succeeded"
fi
grep -qF "no commit time" "$work/timeless.log" || fail "no reason given: $(cat "$work/timeless.log")"
[ -z "$(find "$work/timeless/build" -maxdepth 1 \( -name '*.zip' -o -name SHA256SUMS -o -name dplaunch.exe \))" ] ||
  fail "a release without any commit time left files to ship"
echo "ok source archive: $(head -1 "$work/archive/build/SHA256SUMS")"
rm -rf "$work"
