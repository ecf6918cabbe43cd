#!/usr/bin/env bash
# An import killed while it writes its cars: every table still reads whole,
# and every car written has its station, district and model (check finds no
# fault); what may be missing is cars, never a reference of one.
#   import_crash_test.sh CARBOOK_TOOL
set -euo pipefail
tool="$1"
dir="$(mktemp -d)"
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
csv="$dir/cars.csv"
{
  echo "number,owner,model,station,district"
  for i in $(seq 20000); do echo "N$i,Ким,Model $((i % 7)),Station $((i % 5)),District $((i % 3))"; done
} >"$csv"
mkdir "$dir/datas"
"$tool" import "$dir/datas" "$csv" >/dev/null 2>&1 &
pid=$!
# Kill it once some cars, but not all, are in the file. The import holds the
# tables' locks, so the file's size tells how far it is: a 48-byte header,
# then 156 bytes a car.
for _ in $(seq 600); do
  size="$(stat -c %s "$dir/datas/cars.bas" 2>/dev/null || echo 0)"
  [ "$size" -ge $((48 + 20 * 156)) ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
records="$("$tool" info "$dir/datas/cars.bas" | sed -n 's/^records: //p')"
[ "$records" -ge 20 ] && [ "$records" -lt 20000 ] || { echo "the kill came at $records cars, not in the middle" >&2; exit 1; }
"$tool" check "$dir/datas" || { echo "the killed import left a fault" >&2; exit 1; }
# The reference entries came first, whole.
[ "$("$tool" info "$dir/datas/districts.bas" | sed -n 's/^records: //p')" -eq 3 ]
[ "$("$tool" info "$dir/datas/stations.bas" | sed -n 's/^records: //p')" -eq 15 ]
[ "$("$tool" info "$dir/datas/models.bas" | sed -n 's/^records: //p')" -eq 7 ]
echo "killed at $records of 20000 cars: the references whole, no car without its station"
