#!/usr/bin/env bash
# Two copies of Carbook on one datas folder, each showing the same station:
# a car added in one shows in the other's list within a second, without
# anything done in the other; the other's half-typed number stays as typed.
#   live_refresh_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Депо Volvo
session_add cars model=Volvo number=A001 owner=Иванов cid=0 did=0

# Both windows carry the same title: each copy is found by its process.
watcher=""
trap 'session_stop "$watcher"; session_cleanup' EXIT
shown_by() { xdotool search --onlyvisible --pid "$1" --name '^Carbook v 1.0$' 2>/dev/null | head -n1 | grep -q .; }
# open_copy: starts a copy in $work and chooses the district and station,
# with AT-SPI asking that copy alone.
open_copy() {
  session_run "$work" "$carbook"
  export ATSPI_PID="$session_pid"
  session_until "the copy $session_pid shows no main window" shown_by "$session_pid"
  main="$(xdotool search --onlyvisible --pid "$session_pid" --name '^Carbook v 1.0$' | head -n1)"
  xdotool windowfocus --sync "$main"
  session_settled
  session_until "the district combo has no focus" session_focused_is "text District"
  session_choose districts
  xdotool key Tab
  session_choose stations
}
first_row_is() { [ "$(ATSPI_PID="$1" session_atspi rows 1)" = "$2" ]; }

open_copy
watcher="$session_pid"
session_until "the watcher does not list the station's cars" first_row_is "$watcher" $'A001\tИванов\tVolvo'
session_click text Number
session_type Z9

open_copy
adder="$session_pid"
session_until "the second copy does not list the station's cars" first_row_is "$adder" $'A001\tИванов\tVolvo'
session_click text Model
session_choose models
session_click text Number
session_type N002
session_click text Owner
session_type Kim
session_click "push button" "Add into base"
session_until "the adding copy does not show its new car" first_row_is "$adder" $'N002\tKim\tVolvo'
added=$(date +%s%N)

session_wait 2 first_row_is "$watcher" $'N002\tKim\tVolvo' ||
  session_fail "the watcher still lists $(ATSPI_PID="$watcher" session_atspi rows 1) first"
elapsed_ms=$((($(date +%s%N) - added) / 1000000))
session_shot "$shots/live_refresh.png"
[ "$elapsed_ms" -le 1000 ] || session_fail "the watcher showed the new car $elapsed_ms ms after the add"
number="$(ATSPI_PID="$watcher" session_atspi text text Number)"
[ "$number" = "Z9" ] || session_fail "the watcher's number field reads \"$number\" after the refresh"
echo "e2e: the other copy showed the car ${elapsed_ms} ms after the add"
