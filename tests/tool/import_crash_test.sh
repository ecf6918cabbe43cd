#!/usr/bin/env bash
# An import killed in the middle, once while it writes its stations and once
# while it writes its cars: every table still reads whole and check finds no
# fault, so all four tables are there. What the import had written is a beginning of its work in its
# order (models, districts, stations, cars): the reference entries before
# the kill's point, and the cars of the file's first lines, each whole; never
# a car without its station, district or model.
#   import_crash_test.sh CARBOOK_TOOL
set -euo pipefail
tool="$1"
dir="$(mktemp -d)"
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
lines=20000

records() { "$tool" info "$dir/$1/datas/$2" | sed -n 's/^records: //p'; }

# kill_at CASE TABLE HEADER WIDTH: imports $dir/CASE.csv into a new registry
# and kills the import once TABLE holds 20 records (a header of HEADER bytes,
# WIDTH bytes a record; the import holds the locks, so the size tells how far
# it is).
kill_at() {
  mkdir -p "$dir/$1/datas"
  "$tool" import "$dir/$1/datas" "$dir/$1.csv" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    size="$(stat -c %s "$dir/$1/datas/$2" 2>/dev/null || echo 0)"
    [ "$size" -ge $(($3 + 20 * $4)) ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  "$tool" check "$dir/$1/datas" || { echo "$1: the killed import left a fault" >&2; exit 1; }
}

# While it writes stations: a station a line, in three districts.
{
  echo "number,owner,model,station,district"
  for i in $(seq $lines); do echo "N$i,Ким,Model $((i % 7)),Station $i,District $((i % 3))"; done
} >"$dir/stations.csv"
kill_at stations stations.bas 27 54
stations="$(records stations stations.bas)"
[ "$stations" -ge 20 ] && [ "$stations" -lt $lines ] ||
  { echo "the kill came at $stations stations, not in the middle" >&2; exit 1; }
[ "$(records stations models.bas)" -eq 7 ] && [ "$(records stations districts.bas)" -eq 3 ] ||
  { echo "the models and districts before the stations are not all there" >&2; exit 1; }
[ "$(records stations cars.bas)" -eq 0 ] ||
  { echo "cars were written before the last station" >&2; exit 1; }

# While it writes cars.
{
  echo "number,owner,model,station,district"
  for i in $(seq $lines); do echo "N$i,Ким,Model $((i % 7)),Station $((i % 5)),District $((i % 3))"; done
} >"$dir/cars.csv"
kill_at cars cars.bas 48 156
cars="$(records cars cars.bas)"
[ "$cars" -ge 20 ] && [ "$cars" -lt $lines ] || { echo "the kill came at $cars cars, not in the middle" >&2; exit 1; }
[ "$(records cars districts.bas)" -eq 3 ] && [ "$(records cars stations.bas)" -eq 15 ] &&
  [ "$(records cars models.bas)" -eq 7 ] || { echo "the reference entries are not all there" >&2; exit 1; }
# The cars of the file's first lines, in its order.
"$tool" dump "$dir/cars/datas/cars.bas" | tail -n +2 | cut -d, -f3 | tr -d '\r' >"$dir/numbers"
seq "$cars" | sed 's/^/N/' | cmp -s - "$dir/numbers" ||
  { echo "the cars written are not the file's first $cars" >&2; exit 1; }
echo "killed at $stations of $lines stations and at $cars of $lines cars: what came before, whole; no car without its station"
