#!/usr/bin/env bash
# Runs every fuzz harness for SECONDS seconds each (default 60) on the
# sanitizer build, starting from the seed corpus in fuzz/corpus/. Inputs
# that broke a harness are kept in build-asan/fuzz-findings/; the exit
# status is 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")"
seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "usage: ./fuzz.sh [SECONDS]" >&2; exit 2 ;; esac
source scripts/common.sh
scripts/sanitize-build.sh
bin=build-asan/bin
export ASAN_SYMBOLIZER_PATH="$llvm_bin/llvm-symbolizer"
# The harnesses are the programs the fuzz build made (fuzz/CMakeLists.txt).
harnesses=()
for program in "$bin"/*_fuzz; do
  [ -x "$program" ] && harnesses+=("$(basename "$program")")
done
[ ${#harnesses[@]} -gt 0 ] || { echo "fuzz: no harness in $bin" >&2; exit 1; }
work=build-asan/fuzz-corpus
findings=build-asan/fuzz-findings
mkdir -p "$findings"
total=0
failed=0
for harness in "${harnesses[@]}"; do
  mkdir -p "$work/$harness"
  log="build-asan/$harness.log"
  # New inputs go to the work corpus, never into the seeds under version control.
  if "$bin/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/$harness-" "$work/$harness" "fuzz/corpus/$harness" >"$log" 2>&1; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
    faults=$(sed -n "s/^faults injected: \([0-9]*\)/\1/p" "$log" | tail -1)
    echo "$harness: ${runs:-0} executions${faults:+, $faults write failures injected}, no finding"
    total=$((total + ${runs:-0}))
  else
    echo "$harness: FINDING (input kept in $findings/, log in $log)"
    grep -E 'invariant broken|ERROR|SUMMARY' "$log" | head -5 || true
    failed=1
  fi
done
echo "fuzzed: $total executions in all"
exit "$failed"
