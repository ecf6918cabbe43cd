#!/usr/bin/env bash
# import's progress bar: drawn on a terminal for a file of thousands of cars,
# never into a pipe.
#   progress_test.sh CARBOOK_TOOL
set -euo pipefail
tool="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
csv="$dir/cars.csv"
{
  echo "number,owner,model,station,district"
  for i in $(seq 2500); do echo "N$i,Ким,Volvo,Вокзал,Центр"; done
} >"$csv"

mkdir "$dir/piped"
"$tool" import "$dir/piped" "$csv" >"$dir/out" 2>"$dir/err"
[ ! -s "$dir/err" ] || { echo "progress went into a pipe: $(head -c 200 "$dir/err")" >&2; exit 1; }

mkdir "$dir/terminal"
# script gives the tool a terminal and copies what it draws on it.
script -qec "$(printf '%q ' "$tool" import "$dir/terminal" "$csv")" /dev/null >"$dir/screen" </dev/null
grep -q "importing cars \[" "$dir/screen" || { echo "no progress bar on the terminal" >&2; exit 1; }
grep -q "100% (2500/2500)" "$dir/screen" || { echo "the bar did not reach 100%" >&2; exit 1; }
grep -q "imported 2500 cars" "$dir/screen" || { echo "the import did not finish" >&2; exit 1; }
echo "progress bar on a terminal only"
