#!/usr/bin/env bash
# Two copies of Carbook on one datas folder, each showing the same station:
# a car added in one shows in the other's list within a second, without
# anything done in the other; the other's half-typed number stays as typed,
# its selected car selected, and its list scrolled to the same car.
#   live_refresh_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Депо Volvo
session_add cars model=Volvo number=A001 owner=Иванов cid=0 did=0
for n in $(seq -w 1 60); do
  session_add cars model=Volvo number="C$n" owner="Owner $n" cid=0 did=0
done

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
top_shown() { ATSPI_PID="$1" session_atspi shown-rows | cut -d' ' -f1; }
scrolled() { [ "$(top_shown "$watcher")" -gt 0 ]; }
top_is() { [ "$(top_shown "$watcher")" = "$1" ]; }

open_copy
watcher="$session_pid"
session_until "the watcher does not list the station's cars" first_row_is "$watcher" $'C60\tOwner 60\tVolvo'
session_click text Number
session_type Z9
# Its last car selected, the list scrolled to the end.
session_click_cell 0 0
xdotool key End
session_until "End did not scroll the watcher's list" scrolled
session_settled
top_before="$(top_shown "$watcher")"

open_copy
adder="$session_pid"
session_until "the second copy does not list the station's cars" first_row_is "$adder" $'C60\tOwner 60\tVolvo'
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
selected="$(ATSPI_PID="$watcher" session_atspi selected-rows)"
[ "$selected" = $'A001\tИванов\tVolvo' ] || session_fail "the watcher's selection is \"$selected\" after the refresh"
# The new car came in above: the car at the top is one row further down.
top_is "$((top_before + 1))" || session_wait 1 top_is "$((top_before + 1))" ||
  session_fail "the watcher's list shows row $(top_shown "$watcher") at its top, not $((top_before + 1))"
session_shot "$shots/live_refresh_scrolled.png"
echo "e2e: the other copy showed the car ${elapsed_ms} ms after the add"
