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
cmake --build build-bench -j"$jobs" --target carbook carbook_bench carbook_bench_registry carbook_limit_registry \
  carbook_paint_probe carbook_server_bench carbook-tool
bin=build-bench/bin

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GB," \
  "Linux $(uname -r), $(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $2}') under ${TMPDIR:-/tmp}"
# Repetitions of all benchmarks run in a random order, so that a ratio
# compares two medians taken over the same stretch of the machine's load.
"$bin/carbook_bench" --benchmark_filter='^BM_' --benchmark_repetitions="$repetitions" \
  --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
  --benchmark_out=build-bench/bench.json --benchmark_out_format=json

# The registry on a PostgreSQL server of its own, over its unix socket,
# started now and stopped when this script ends, however it ends. Its
# benchmarks failing leave their figures missing, and their targets missed.
pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/carbook-bench-pg.XXXXXX")
office_dir=""
stop_servers() {
  tests/support/pg_server.sh stop "$pg_dir"
  if [ -n "$office_dir" ]; then bench/distant_office.sh down "$office_dir"; fi
}
trap stop_servers EXIT
rm -f build-bench/server_bench.json
if tests/support/pg_server.sh start "$pg_dir"; then
  CARBOOK_BENCH_PGHOST="$pg_dir" "$bin/carbook_server_bench" --benchmark_repetitions="$repetitions" \
    --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
    --benchmark_out=build-bench/server_bench.json --benchmark_out_format=json ||
    echo "bench: the server's benchmarks failed; their figures are missing" >&2
else
  echo "bench: the test server did not start; the server's figures are missing" >&2
fi
tests/support/pg_server.sh stop "$pg_dir"

# The real window: a probe that fails says which step and what the program
# printed, and the targets it did not measure count as missed.
# window_probe OUT SCRIPT ARGS...: the script's figures appended to OUT.
window_probe() {
  local out="$1" script="$2"
  shift 2
  if ! "$script" "$@" >>"$out" 2>build-bench/probe.err; then
    echo "bench: the window probe $(basename "$script") $* failed; its figures are missing:" >&2
    grep -v -e '^dbus-daemon' -e 'SpiRegistry' build-bench/probe.err >&2 || true
    return 1
  fi
}
rm -f build-bench/window_paint.txt build-bench/limit_window.txt build-bench/limit_cars.txt
touch build-bench/window_paint.txt build-bench/limit_window.txt build-bench/limit_cars.txt
window_probe build-bench/window_paint.txt bench/window/window_paint.sh "$bin" "$repetitions" || true
# At the format's limit, three runs; the figures are their medians. Then
# 65,535 cars in the list beside reference tables of 100 each.
for _ in 1 2 3; do
  window_probe build-bench/limit_window.txt bench/window/limit_window.sh "$bin" || break
done
window_probe build-bench/limit_cars.txt bench/window/limit_window.sh "$bin" 100 || true
# An operator's three steps, on a folder here and then in a distant office:
# the server 30 ms away each way, holding the same registry, copied there by
# the tool from the office (everything that uses the server's address runs
# in the office's namespace).
rm -f build-bench/office_local.txt build-bench/office_distant.txt
touch build-bench/office_local.txt build-bench/office_distant.txt
window_probe build-bench/office_local.txt bench/window/office_window.sh "$bin" "$repetitions" || true
office_dir=$(mktemp -d "${TMPDIR:-/tmp}/carbook-bench-office.XXXXXX")/office
chmod 755 "$(dirname "$office_dir")"
office_registry=$(mktemp -d "${TMPDIR:-/tmp}/carbook-bench-office-registry.XXXXXX")
if bench/distant_office.sh up "$office_dir" >build-bench/office_up.txt 2>&1 &&
  bench/window/add_room_registry.sh "$bin" "$office_registry" &&
  bench/distant_office.sh exec "$office_dir" "$bin/carbook-tool" create-registry "$(cat "$office_dir/uri")" >/dev/null &&
  bench/distant_office.sh exec "$office_dir" "$bin/carbook-tool" copy "$office_registry/datas" \
    "$(cat "$office_dir/uri")" >/dev/null; then
  bench/distant_office.sh rtt "$office_dir" >>build-bench/office_distant.txt ||
    echo "bench: the distant office's round trips were not measured" >&2
  window_probe build-bench/office_distant.txt bench/distant_office.sh exec "$office_dir" \
    bench/window/office_window.sh "$bin" "$repetitions" "$(cat "$office_dir/uri")" || true
else
  echo "bench: the distant office did not come up with its registry; its figures are missing:" >&2
  cat build-bench/office_up.txt >&2
fi
rm -rf "$office_registry"
bench/distant_office.sh down "$office_dir" || echo "bench: the distant office in $office_dir did not come down" >&2
rmdir "$(dirname "$office_dir")" 2>/dev/null || true
office_dir=""
python3 bench/ratios.py build-bench/bench.json build-bench/window_paint.txt build-bench/limit_window.txt \
  build-bench/limit_cars.txt build-bench/server_bench.json build-bench/office_local.txt build-bench/office_distant.txt
bench/load/run.sh --seconds 60 --operators 20 || echo "bench: the load test found problems (above)" >&2
