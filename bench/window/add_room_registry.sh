#!/usr/bin/env bash
# The benchmarks' full registry in DIR/datas, less the cars of its last
# station (55 of them), so that a probe has room for its adds: the full
# registry holds as many cars as the format does. The 10,000-car station
# and every reference stay as they are.
#   add_room_registry.sh BIN_DIR DIR
set -euo pipefail
"$1/carbook_bench_registry" "$2"
"$1/carbook-tool" remove "$2/datas/cars.bas" --where cid=999 >/dev/null
