#!/usr/bin/env bash
# Long work shows the busy cursor for its duration: deleting the thousands
# of selected cars of a station turns the pointer busy, and it comes back
# once the list and the status line show the result.
#   busy_test.sh CARBOOK CARBOOK_TOOL CURSOR SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
cursor="$3"
shots="$4"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"
{
  echo "number,owner,model,station,district"
  for n in $(seq 1 3000); do echo "N$n,Owner $n,Volvo,Вокзал,Центр"; done
} >"$session_dir/cars.csv"
"$tool" import "$work/datas" "$session_dir/cars.csv" >/dev/null

first_row_is() { [ "$(session_atspi rows 1)" = "$1" ]; }
status_is() { [ "$(session_atspi text text "")" = "$1" ]; }
# The cursor went busy and came back: another cursor than the first, then
# the first again. (Without a cursor theme the busy cursor is the X
# server's watch, which has no name.)
busy_came_and_went() {
  awk 'NR == 1 { first = $0; next } $0 != first { busy = 1 } busy && $0 == first { back = 1 }
       END { exit !back }' "$session_dir/cursors"
}

session_open_station "$carbook"
session_until "the station's cars are not listed" first_row_is $'N3000\tOwner 3000\tVolvo'
session_click_cell 0 0
xdotool key ctrl+a

"$cursor" 60 >"$session_dir/cursors" &
watcher=$!
session_until "the cursor watcher did not start" test -s "$session_dir/cursors"
session_click "push button" "Delete from base"
session_until "the cars were not deleted" status_is "Base has 0 cars"
session_until "the cursor did not turn busy and back: $(tr '\n' ' ' <"$session_dir/cursors")" busy_came_and_went
session_stop "$watcher"
session_shot "$shots/busy_after.png"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the cursor was busy while 3000 cars were deleted: $(tr '\n' ' ' <"$session_dir/cursors")"
