#!/usr/bin/env bash
# While an import writes, another program sees none of it or all of it: a
# reader of the cars table and a writer to it wait for the import to end (or
# give up, "in use by another program"), and never come in between.
#   import_lock_test.sh CARBOOK_TOOL
set -euo pipefail
tool="$1"
dir="$(mktemp -d)"
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
cars=3000
csv="$dir/cars.csv"
{
  echo "number,owner,model,station,district"
  for i in $(seq $cars); do echo "N$i,Ким,Volvo,Вокзал,Центр"; done
} >"$csv"
mkdir "$dir/datas"
"$tool" create-registry "$dir/datas"
"$tool" import "$dir/datas" "$csv" >"$dir/import.out" 2>&1 &
pid=$!
# The import has begun once the cars table's lock is held: a shared hold
# of it is refused.
for _ in $(seq 1000); do
  flock -n -s "$dir/datas/.cars.bas.lock" true || break
  sleep 0.005
done
kill -0 "$pid" 2>/dev/null || { echo "the import ended before the test could look" >&2; exit 1; }

seen=0
"$tool" dump "$dir/datas/cars.bas" >"$dir/dump" 2>"$dir/dump.err" && seen=$(($(wc -l <"$dir/dump") - 1))
appended=0
"$tool" append "$dir/datas/cars.bas" model=Volvo number=OTHER owner=Ли cid=0 did=0 2>"$dir/append.err" && appended=1
wait "$pid"
pid=""
grep -q "imported $cars cars" "$dir/import.out" || { echo "the import failed: $(cat "$dir/import.out")" >&2; exit 1; }

# The reader saw all of it, or was turned away.
if [ "$seen" -ne 0 ] && [ "$seen" -ne "$cars" ]; then
  echo "a reader saw $seen of the $cars cars while the import ran" >&2
  exit 1
fi
[ "$seen" -ne 0 ] || grep -q "in use" "$dir/dump.err" || { echo "the reader failed: $(cat "$dir/dump.err")" >&2; exit 1; }
# The other writer's car came after all of the import's, or not at all.
last="$("$tool" dump "$dir/datas/cars.bas" | tail -n1 | tr -d '\r')"
if [ "$appended" -eq 1 ]; then
  [ "$last" = "$cars,Volvo,OTHER,Ли,0,0" ] || { echo "the other car came in between: last is $last" >&2; exit 1; }
else
  grep -q "in use" "$dir/append.err" || { echo "the other writer failed: $(cat "$dir/append.err")" >&2; exit 1; }
fi
echo "while the import ran: the reader saw $seen cars, the other writer's car $([ $appended -eq 1 ] && echo came after)$([ $appended -eq 0 ] && echo waited in vain)"
