#!/usr/bin/env bash
# The load test: OPERATORS simulated operators (carbook_load_operator, each
# its own process and connection) on one PostgreSQL server for SECONDS,
# through a workday's mix; when the program takes --registry, two real
# windows on the same registry beside them, under an Xvfb of their own,
# choosing a station every second. Then carbook-tool check must find
# nothing, and carbook_load_check must find every acknowledged change there
# and nothing that an acknowledged operation removed; it prints the
# throughput and each operation's p50/p99.
#   bench/load/run.sh [--seconds 60] [--operators 20] [--bin DIR] [--host SOCKET_DIR]
# Without --bin it builds the programs in build-bench (Release). The server
# is the one at --host (or CARBOOK_TEST_PGHOST), in a database of the run's
# own, else one the run starts. Everything it starts ends with it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds=60 operators=20 bin="" host="${CARBOOK_TEST_PGHOST:-}"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --operators) operators="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --host) host="$2"; shift 2 ;;
    *) echo "usage: run.sh [--seconds N] [--operators N] [--bin DIR] [--host SOCKET_DIR]" >&2; exit 2 ;;
  esac
done
fail() { echo "load: $*" >&2; exit 1; }

if [ -z "$bin" ]; then
  source "$root/scripts/common.sh"
  cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-bench" -j"$jobs" --target carbook carbook-tool carbook_load_operator \
    carbook_load_check >/dev/null
  bin="$root/build-bench/bin"
fi
bin="$(cd "$bin" && pwd)"

work="$(mktemp -d /tmp/carbook-load-XXXXXX)"
chmod 755 "$work"
own_server="" database="" windows_pid=""
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}" $windows_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}" $windows_pid; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$database" ]; then
    "$psql" -X -q -h "$host" -U carbook_test -d postgres -c "DROP DATABASE IF EXISTS $database WITH (FORCE)" \
      >/dev/null 2>&1 || true
  fi
  [ -z "$own_server" ] || bash "$root/tests/support/pg_server.sh" stop "$own_server" || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

psql=/usr/lib/postgresql/15/bin/psql
if [ -z "$host" ]; then
  own_server="$work/pg"
  bash "$root/tests/support/pg_server.sh" start "$own_server"
  host="$own_server"
fi
database="carbook_load_$$_$RANDOM"
"$psql" -X -q -h "$host" -U carbook_test -d postgres -v ON_ERROR_STOP=1 \
  -c "CREATE DATABASE $database ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" ||
  fail "no database made on the server at $host"
uri="postgresql:///$database?host=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$host")&user=carbook_test"
"$bin/carbook-tool" create-registry "$uri" >/dev/null || fail "no registry made at $uri"

windows=0
if "$bin/carbook" --help 2>/dev/null | grep -q -- --registry; then
  windows=1
  bash "$here/windows.sh" "$bin" "$uri" "$seconds" >"$work/windows.log" 2>&1 &
  windows_pid=$!
fi

for i in $(seq 1 "$operators"); do
  "$bin/carbook_load_operator" "$uri" "$i" "$seconds" "$work/operator-$i.log" "$((RANDOM * 32768 + RANDOM))" \
    2>"$work/operator-$i.err" &
  pids+=("$!")
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "load: operator $((i + 1)) failed: $(cat "$work/operator-$((i + 1)).err")" >&2
    failed=1
  fi
done
pids=()
if [ "$windows" -eq 1 ]; then
  if wait "$windows_pid"; then
    echo "load: 2 windows ran beside the operators: $(tail -n1 "$work/windows.log")"
  else
    echo "load: the windows failed:" >&2
    sed 's/^/windows: /' "$work/windows.log" >&2
    failed=1
  fi
  windows_pid=""
else
  echo "load: no windows: $bin/carbook is not built or does not take --registry"
fi

if ! "$bin/carbook-tool" check "$uri" >"$work/check.out" 2>&1; then
  echo "load: carbook-tool check found problems:" >&2
  head -n 40 "$work/check.out" >&2
  failed=1
fi
"$bin/carbook_load_check" "$uri" "$seconds" "$work"/operator-*.log || failed=1
exit "$failed"
