#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them with repetitions on a registry
# at the format's full scale, measures the real window under Xvfb, and prints
# the medians and the target ratios. Not part of ./test.sh.
#   ./bench.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
repetitions="${1:-21}"
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$jobs" --target carbook carbook_bench carbook_bench_registry carbook_paint_probe
bin=build-bench/bin

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GB," \
  "Linux $(uname -r), $(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $2}') under ${TMPDIR:-/tmp}"
# Repetitions of all benchmarks run in a random order, so that a ratio
# compares two medians taken over the same stretch of the machine's load.
"$bin/carbook_bench" --benchmark_filter='^BM_' --benchmark_repetitions="$repetitions" \
  --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
  --benchmark_out=build-bench/bench.json --benchmark_out_format=json
# Without the real window's figures the targets cannot be judged: a probe
# that fails says why and fails the run.
window_log=build-bench/window_paint.log
if ! window="$(bench/window/window_paint.sh "$bin" "$repetitions" 2>"$window_log")" ||
  ! read -r paint peak <<<"$window" || [ -z "${peak:-}" ]; then
  echo "bench: the real window could not be measured (bench/window/window_paint.sh; its messages are in $window_log):" >&2
  tail -n 20 "$window_log" >&2
  exit 1
fi
python3 bench/ratios.py build-bench/bench.json "$paint" "$peak"
