#!/usr/bin/env bash
# Files that would make a careless reader take gigabytes: a 67 KB table
# whose header declares 254 fields of width 0 and one of width 1 (every byte
# a record of 255 cells), and a 2 GB cars table of the right header and then
# a hole (13.7 million records of zeros). carbook-tool reads them under a
# 256 MB address-space limit; the program opens on them and lists the cars of
# station 0 under a 256 MB limit of its data (heap and anonymous memory: the
# toolkit alone reserves more address space than that, unused). A reader that
# collected every record would fail its allocations and die.
#   hostile_files_test.sh CARBOOK CARBOOK_TOOL
set -euo pipefail
carbook="$1"
tool="$2"
source "$(dirname "$0")/../e2e/xvfb_session.sh"
limit_kb=262144

session_start
session_registry "$tool"
session_add districts district=Центр
session_add stations station=Вокзал sid=0
truncate -s 2G "$work/datas/cars.bas"
/usr/bin/python3 - "$work/datas/models.bas" <<'EOF'
import struct, sys
header = b"AB" + bytes([255, 0]) + b"\0\0"
for i in range(254):
    name = b"f%d" % i
    header += struct.pack(">HB", 0, len(name)) + name
header += struct.pack(">HB", 1, 5) + b"model"
with open(sys.argv[1], "wb") as f:
    f.write(header + b"\1" * (67 * 1024 - len(header)))
EOF
wide="$work/datas/models.bas"
sparse="$work/datas/cars.bas"

limited() { (ulimit -v "$limit_kb" && exec "$@"); }
# The first MB of what a command prints, however much it would print.
first_mb() { limited "$@" | head -c 1000000 | wc -c; }

for table in "$wide" "$sparse"; do
  limited "$tool" info "$table" >/dev/null || session_fail "info $(basename "$table") failed under the limit"
done
limited "$tool" dump "$wide" >/dev/null || session_fail "dump of the wide table failed under the limit"
[ "$(first_mb "$tool" dump "$sparse")" -eq 1000000 ] || session_fail "dump of the 2 GB table wrote no first MB"
[ "$(first_mb "$tool" select "$sparse" cid 0)" -eq 1000000 ] ||
  session_fail "select in the 2 GB table wrote no first MB"
status=0
limited "$tool" check "$work/datas" >"$session_dir/check.out" || status=$?
[ "$status" -eq 1 ] || session_fail "check ended with $status under the limit"
grep -q "more than 65536" "$session_dir/check.out" || session_fail "check did not report the records past 65536"

session_run "$work" bash -c 'ulimit -d "$0" && exec "$@"' "$limit_kb" "$carbook"
session_window "Attention"
box_names_models() {
  [ "$(session_atspi labels Attention label)" = \
    "$(printf 'Файл повреждён, программа не читает и не изменяет его:\ndatas/models.bas')" ]
}
session_until "the box at start does not name datas/models.bas: $(session_atspi labels Attention label)" \
  box_names_models
session_keys "$session_window_id" Return
session_window "Carbook v 1.0"
main="$session_window_id"

district_focused() { [ "$(session_atspi focused)" = "text District" ]; }
first_row_is() { [ "$(session_atspi rows 1)" = "$1" ]; }
xdotool windowfocus --sync "$main"
session_until "the district combo has no focus" district_focused
session_choose districts
xdotool key Tab
session_choose stations
session_until "the cars of station 0 are not listed" first_row_is $'\t\t'
peak="$(awk '/^VmHWM/ {print $2}' "/proc/$session_pid/status")"
session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "memory: carbook peak resident ${peak} kB after listing the cars of station 0 of a 2 GB cars table"
