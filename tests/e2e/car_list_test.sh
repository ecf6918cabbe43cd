#!/usr/bin/env bash
# The car list and the search results as a user meets them: their right
# edge lines up with the group box above; a cell cut by its column shows
# whole when hovered; a reload shows the top of the list, wherever it was
# scrolled; a heading click sorts the view and a second one reverses it;
# Ctrl+C copies the selected rows as tab-separated lines in the view's
# order, in the car list and in the search results; the sort stays through
# a reload, Delete and Change; a heading click scrolls the selected row into
# view; with the view sorted, Delete and Change act on the car of the row
# clicked, and the changed car is shown selected where the sort puts it;
# after Delete the list shows its top again.
#   car_list_test.sh CARBOOK CARBOOK_TOOL CLIPBOARD SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
clipboard="$3"
shots="$4"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Вокзал Volvo
for n in $(seq -w 1 200); do
  session_add cars model=Volvo number="C$n" owner="Owner $n" cid=0 did=0
done
long_owner="Иванов-Петров Александр Константинович, Москва"
session_add cars model=Volvo number=X1 owner="$long_owner" cid=0 did=0

first_row_is() { [ "$(session_atspi rows 1)" = "$1" ]; }
top_shown() { [ "$(session_atspi shown-rows | cut -d' ' -f1)" = "$1" ]; }
scrolled() { [ "$(session_atspi shown-rows | cut -d' ' -f1)" -gt 0 ]; }
# The list scrolls on in steps while it lays its rows out: the last row
# ($last) shows once it is through.
end_shown() { [ "$(session_atspi shown-rows | cut -d' ' -f2)" = "$last" ]; }
clipboard_is() { [ "$("$clipboard" 2>/dev/null)" = "$1" ]; }

# right_edges_meet WINDOW GROUP: the window's list view ends within 3 px
# of the group box's right edge.
right_edges_meet() {
  local x w gx gw
  export ATSPI_WINDOW="$1"
  read -r x _ w _ < <(session_atspi extents "scroll pane" "") || session_fail "no list view in \"$1\""
  read -r gx _ gw _ < <(session_atspi extents panel "$2") || session_fail "no group box \"$2\""
  unset ATSPI_WINDOW
  local d=$((x + w - gx - gw))
  [ "${d#-}" -le 3 ] || session_fail "the list view ends at $((x + w)) px, the group box \"$2\" at $((gx + gw))"
}


session_open_station "$carbook"
session_until "the station's cars are not listed" first_row_is $'X1\t'"$long_owner"$'\tVolvo'
right_edges_meet "Carbook v 1.0" "Car manager"

# The owner column cuts the long name; hovering shows it whole (in the
# picture), where a cell that fits shows no tooltip.
hover_cell() {
  local x y w h
  read -r x y w h < <(session_atspi cell "$1" "$2")
  session_pointer $((x + 10)) $((y + h / 2))
  # The program has taken the pointer into the cell before it moves on.
  session_settled
  session_pointer $((x + 20)) $((y + h / 2))
}
tooltip_shown() { session_popup_shown TOOLTIP; }
no_tooltip() { ! session_popup_shown TOOLTIP; }
hover_cell 0 1
session_until "no tooltip on the cut owner" tooltip_shown
session_shot "$shots/car_list_tooltip.png"
hover_cell 0 2
session_until "a tooltip on a cell that fits" no_tooltip

# Scrolled to the end, then a car added: the reloaded list shows its top,
# where the new car is.
session_click_cell 0 0
xdotool key End
session_until "End did not scroll the list" scrolled
session_click text Model
session_choose models
session_click text Number
session_type N999
session_click text Owner
session_type Kim
session_click "push button" "Add into base"
session_until "the new car is not the first row" first_row_is $'N999\tKim\tVolvo'
session_until "the reloaded list does not show its top: rows $(session_atspi shown-rows)" top_shown 0

# Sorting by number, then the other way round; Ctrl+C copies what is
# selected in the order shown.
session_click "table column header" "Номер"
session_until "a click on Номер did not sort by number" first_row_is $'C001\tOwner 001\tVolvo'
session_shot "$shots/car_list_sorted_up.png"
session_click "table column header" "Номер"
session_until "a second click did not reverse the order" first_row_is $'X1\t'"$long_owner"$'\tVolvo'
session_shot "$shots/car_list_sorted.png"
session_click_cell 0 0
session_click_cell 2 0 shift
xdotool key ctrl+c
session_until "Ctrl+C copied \"$("$clipboard" 2>/dev/null)\"" clipboard_is "X1	$long_owner	Volvo
N999	Kim	Volvo
C200	Owner 200	Volvo"

# A reload (the station chosen again) keeps the sort, and its arrow (in the
# picture).
session_click text Station
session_choose "stations, again"
session_until "the reload did not keep the sort" first_row_is $'X1\t'"$long_owner"$'\tVolvo'
session_shot "$shots/car_list_sorted_reloaded.png"

# Sorting changes only the view: with the list sorted by number, the row
# clicked is the car Delete removes; the reload shows the top, still sorted.
cars_hold() { [ "$("$tool" dump "$work/datas/cars.bas" --format csv | tr -d '\r' | cut -d, -f3 | sort | tr '\n' ' ')" = "$1" ]; }
all_numbers() { { echo number; seq -f 'C%03g' 1 200; printf '%s\n' "$@"; } | sort | tr '\n' ' '; }
session_click "table column header" "Номер"
session_until "a click on Номер did not sort by number" first_row_is $'C001\tOwner 001\tVolvo'
session_click_cell 1 0
session_click "push button" "Delete from base"
session_until "Delete in the sorted view did not remove C002 alone" \
  cars_hold "$(all_numbers N999 X1 | sed 's/C002 //')"
session_until "after the delete the list is not sorted by number" first_row_is $'C001\tOwner 001\tVolvo'
session_until "the list after the delete does not show its top: rows $(session_atspi shown-rows)" top_shown 0

# The first row selected, a click on the heading sorts the other way round:
# the selected car, now the last row, is scrolled into view.
last=$(($(session_atspi rows | wc -l) - 1))
session_click_cell 0 0
session_click "table column header" "Номер"
session_until "a second click did not reverse the order" first_row_is $'X1\t'"$long_owner"$'\tVolvo'
session_until "the selected C001 was not scrolled into view: rows $(session_atspi shown-rows)" end_shown
[ "$(session_atspi rows | tail -n1)" = $'C001\tOwner 001\tVolvo' ] || session_fail "the last row is not C001"

# Back at the top, the first row's car (X1, the model's third) changed to
# A0: Change takes the car of the row clicked, the list stays sorted, and
# the changed car, now the last row, is selected and scrolled into view.
xdotool key Home
session_until "Home did not scroll to the top: rows $(session_atspi shown-rows)" top_shown 0
session_click_cell 0 0
session_click text Number
session_type A0
session_click text Owner
session_type "Owner X"
session_click "push button" "Change information about car "
session_until "Change in the sorted view did not rename X1 to A0" cars_hold "$(all_numbers N999 A0 | sed 's/C002 //')"
session_until "after the change the list is not sorted the other way round" first_row_is $'N999\tKim\tVolvo'
session_until "the changed car was not scrolled into view: rows $(session_atspi shown-rows)" end_shown
[ "$(session_atspi rows | tail -n1)" = $'A0\tOwner X\tVolvo' ] || session_fail "the last row is not A0"
xdotool key ctrl+c
session_until "the changed car is not the one selected: Ctrl+C copied \"$("$clipboard" 2>/dev/null)\"" \
  clipboard_is $'A0\tOwner X\tVolvo'
session_shot "$shots/car_list_changed_sorted.png"

# Scrolled to the end, the last row's car deleted: the reload shows the top.
session_click_cell "$last" 0
session_click "push button" "Delete from base"
session_until "Delete did not remove A0" cars_hold "$(all_numbers N999 | sed 's/C002 //')"
session_until "the list after the delete does not show its top: rows $(session_atspi shown-rows)" top_shown 0
session_until "after the delete the list is not sorted the other way round" first_row_is $'N999\tKim\tVolvo'

# The search results line up with their group box too.
session_click "push button" "Find car"
session_window "Search"
right_edges_meet Search Search
# Ctrl+C copies the results' selected row, all five columns.
export ATSPI_WINDOW=Search
session_click text Number
session_type N999
session_click "push button" Search
session_until "the search did not find N999" first_row_is $'N999\tKim\tVolvo\tВокзал\tЦентр'
session_click_cell 0 0
xdotool key ctrl+c
session_until "Ctrl+C in the results copied \"$("$clipboard" 2>/dev/null)\"" clipboard_is $'N999\tKim\tVolvo\tВокзал\tЦентр'
unset ATSPI_WINDOW
session_shot "$shots/car_list_search.png"
session_keys "$session_window_id" Escape
session_until "Escape did not close the search" bash -c '! xdotool search --onlyvisible --name "^Search\$"'

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the car list lined up, showed cut cells, its top after a reload, sorted, kept its sort and copied its rows"
