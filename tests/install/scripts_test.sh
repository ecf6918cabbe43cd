#!/usr/bin/env bash
# The set-up scripts refuse what they cannot do safely, before they change
# anything: install-deps.sh an argument it does not know, build-wx-mingw.sh
# a PREFIX that holds files of someone else's.
#   scripts_test.sh SOURCE_DIR
set -euo pipefail
scripts="$1/scripts"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "scripts: $*" >&2; exit 1; }

for args in --bogus "--program --windows" "--program extra"; do
  status=0
  # shellcheck disable=SC2086 # each case is a list of words
  "$scripts/install-deps.sh" $args >"$dir/out" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "install-deps.sh $args ended with status $status: $(cat "$dir/out")"
  grep -q '^usage:' "$dir/out" || fail "install-deps.sh $args gave no usage: $(cat "$dir/out")"
done

mkdir "$dir/mine"
echo "keep me" >"$dir/mine/notes.txt"
status=0
"$scripts/build-wx-mingw.sh" "$dir/mine" >"$dir/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "build-wx-mingw.sh on a folder of other files ended with status $status: $(cat "$dir/out")"
[ "$(cat "$dir/mine/notes.txt" 2>/dev/null)" = "keep me" ] || fail "build-wx-mingw.sh removed the folder's files"
[ ! -e "$dir/mine.src" ] || fail "build-wx-mingw.sh made $dir/mine.src before refusing"
grep -q "did not make" "$dir/out" || fail "build-wx-mingw.sh did not say why: $(cat "$dir/out")"
echo "install-deps.sh refused unknown arguments; build-wx-mingw.sh refused a folder of other files"
