#!/usr/bin/env bash
# The car list sorted by a heading keeps its sort through Add, each
# reference window and Change; the car added or changed is selected where
# the sort puts it and scrolled into view; with several rows selected,
# Change takes the topmost as the list shows it, not the first in the
# list's own order (newest first).
#   sort_kept_test.sh CARBOOK CARBOOK_TOOL CLIPBOARD SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
clipboard="$3"
shots="$4"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"
session_add districts district=Центр
session_add stations station=Вокзал sid=0
session_add models model=Volvo
for n in $(seq -w 1 60); do
  session_add cars model=Volvo number="C0$n" owner="Owner $n" cid=0 did=0
done

first_row_is() { [ "$(session_atspi rows 1)" = "$1" ]; }
last_row_is() { [ "$(session_atspi rows | tail -n1)" = "$1" ]; }
row_count_is() { [ "$(session_atspi rows | wc -l)" = "$1" ]; }
top_shown() { [ "$(session_atspi shown-rows | cut -d' ' -f1)" = 0 ]; }
# The row $1 shows on screen (the list may scroll on in steps).
row_shown() {
  local first last
  read -r first last < <(session_atspi shown-rows)
  [ "$first" -le "$1" ] && [ "$1" -le "$last" ]
}
clipboard_is() { [ "$("$clipboard" 2>/dev/null)" = "$1" ]; }
cars_hold() { [ "$("$tool" dump "$work/datas/cars.bas" --format csv | tr -d '\r' | cut -d, -f3 | grep -c "$1")" = "$2" ]; }
# sorted_with COUNT FIRST LAST: the list shows COUNT rows sorted by number,
# FIRST on top and LAST at the bottom.
sorted_with() {
  session_until "the list is not $1 rows: $(session_atspi rows | wc -l)" row_count_is "$1"
  session_until "the list is not sorted by number: first row $(session_atspi rows 1)" first_row_is "$2"
  last_row_is "$3" || session_fail "the last row is $(session_atspi rows | tail -n1), not $3"
}
# selected_is ROW: Ctrl+C in the list copies ROW alone.
selected_is() {
  xdotool key ctrl+c
  session_until "the selection is not \"$1\": Ctrl+C copied \"$("$clipboard" 2>/dev/null)\"" clipboard_is "$1"
}

session_open_station "$carbook"
session_until "the station's cars are not listed newest first" first_row_is $'C060\tOwner 60\tVolvo'
session_click "table column header" "Номер"
sorted_with 60 $'C001\tOwner 01\tVolvo' $'C060\tOwner 60\tVolvo'

# Add: the new car sorts to the bottom, far below the rows shown; it is
# the row selected, and shown.
session_click text Model
session_choose models
session_click text Number
session_type Z999
session_click text Owner
session_type Kim
session_click "push button" "Add into base"
session_until "Add did not store Z999" cars_hold Z999 1
sorted_with 61 $'C001\tOwner 01\tVolvo' $'Z999\tKim\tVolvo'
session_until "the new car, row 60, is not scrolled into view: rows $(session_atspi shown-rows)" row_shown 60
selected_is $'Z999\tKim\tVolvo'
session_shot "$shots/sort_kept_added.png"

# Each reference window, closed at once: the list is read again, sorted.
# open_list DOWNS TITLE: the menu's item DOWNS down opens the window TITLE.
open_list() {
  session_keys "$main" F10
  session_until "F10 opened no menu" session_menu_open
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
  session_window "$2"
  session_keys "$session_window_id" Escape
  session_until "Escape did not close \"$2\"" bash -c "! xdotool search --onlyvisible --name \"^$2\\\$\""
}
open_list 1 "Districts' list"
sorted_with 61 $'C001\tOwner 01\tVolvo' $'Z999\tKim\tVolvo'
open_list 2 "Stations' list"
sorted_with 61 $'C001\tOwner 01\tVolvo' $'Z999\tKim\tVolvo'
open_list 3 "Models' list"
sorted_with 61 $'C001\tOwner 01\tVolvo' $'Z999\tKim\tVolvo'
session_until "the reloaded list does not show its top: rows $(session_atspi shown-rows)" top_shown

# Two rows selected, C001 on top of the view and C002 below it; in the
# list's own order C002 comes first. Change renames C001, which then sorts
# next to the bottom, selected and shown. (The models' window left no
# model chosen.)
xdotool windowfocus --sync "$main"
session_click_cell 0 0
session_click_cell 1 0 ctrl
session_click text Model
session_choose models
session_click text Number
session_type D500
session_click text Owner
session_type Lee
session_click "push button" "Change information about car "
session_until "Change did not rename C001 to D500" cars_hold D500 1
cars_hold C001 0 || session_fail "C001 is still stored"
cars_hold C002 1 || session_fail "C002 was changed"
sorted_with 61 $'C002\tOwner 02\tVolvo' $'Z999\tKim\tVolvo'
session_until "the changed car, row 59, is not scrolled into view: rows $(session_atspi shown-rows)" row_shown 59
[ "$(session_atspi rows | sed -n 60p)" = $'D500\tLee\tVolvo' ] || session_fail "row 59 is $(session_atspi rows | sed -n 60p)"
selected_is $'D500\tLee\tVolvo'
session_shot "$shots/sort_kept_changed.png"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the sort stayed through Add, the reference windows and Change; the stored car showed selected; Change took the topmost row shown"
