#!/usr/bin/env bash
# A working day with the real program on its own X server, from an empty
# datas folder: a district, a station in it and two models through the
# menu's dialogs; two cars added in the main window, one changed, found by
# its owner and the other deleted; Escape ends the program with status 0.
# The tables are checked after every step and at the end, and a screenshot
# of each window is kept in SCREENSHOT_DIR. With "server" the same day is
# worked on a registry in a new database of the test server
# (CARBOOK_TEST_PGHOST), made by carbook-tool create-registry and named by
# --registry; its tables are checked in a copy made by carbook-tool copy.
#   workday_test.sh CARBOOK CARBOOK_TOOL CLIPBOARD SCREENSHOT_DIR [server]
set -euo pipefail
carbook="$1"
tool="$2"
clipboard="$3"
shots="$4"
on_server=0
[ "${5:-}" != server ] || on_server=1
source "$(dirname "$0")/xvfb_session.sh"

# Template sizes in dialog units; controls are clicked at the centre of
# their template rectangle, scaled to the window as it came out.
main_units=(321 195)
districts_units=(277 147)
stations_units=(335 189)
models_units=(260 153)
search_units=(305 188)

shot_prefix=workday
[ "$on_server" -eq 0 ] || shot_prefix=workday_server
fail() {
  session_shot "$shots/${shot_prefix}_failure.png" || true
  echo "e2e: windows on screen:" >&2
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
    echo "  $w \"$(xdotool getwindowname "$w" 2>/dev/null || true)\"" >&2
  done
  session_fail "$* (screenshot $shots/${shot_prefix}_failure.png)"
}

# The window's origin and size; for the main window, the height of its
# menu bar, which sits above the template's client area.
# xwininfo, because xdotool counts a window manager's title bar twice.
geometry() {
  local info
  info="$(xwininfo -id "$1")"
  gx=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  gy=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  gw=$(awk '/Width:/ { print $2 }' <<<"$info")
  gh=$(awk '/Height:/ { print $2 }' <<<"$info")
}

# click WINDOW TOP UNITS_W UNITS_H X Y W H: the centre of a template
# rectangle; TOP is what lies above the client area (the menu bar).
click() {
  local window="$1" top="$2" uw="$3" uh="$4" x="$5" y="$6" w="$7" h="$8" px py
  geometry "$window"
  px=$(awk -v o="$gx" -v s="$gw" -v u="$uw" -v x="$x" -v w="$w" 'BEGIN { printf "%d", o + (x + w / 2) * s / u }')
  py=$(awk -v o="$gy" -v t="$top" -v s="$gh" -v u="$uh" -v y="$y" -v h="$h" \
    'BEGIN { printf "%d", o + t + (y + h / 2) * (s - t) / u }')
  session_pointer "$px" "$py"
  xdotool click 1
  session_settled
}

# In a dialog nothing lies above the client area.
click_in() {
  local window="$1" units_name="$2[@]"
  shift 2
  click "$window" 0 ${!units_name} "$@"
}

# The main window's controls lie below its menu bar.
click_main() {
  click "$main" "$menu_bar" "${main_units[@]}" "$@"
}

type_text() {
  session_type "$1"
}

# Opens a combo's list with the keyboard and chooses entry INDEX; the
# combo must have the focus.
choose() {
  session_choose "the combo's entries" "$1"
}

# A message box is a window named by its caption: "Attention", "Attention!"
# or the program's name.
# Asked of the screen readers' bus too, which has a box from the moment the
# program makes it, before the window manager shows it.
no_message_box() {
  local title
  if xdotool search --onlyvisible --name '^(Attention!?|carbook)$' >/dev/null 2>&1; then
    fail "a message box came up after $1"
  fi
  for title in Attention Attention! carbook; do
    ATSPI_WINDOW=$title session_atspi focused >/dev/null 2>&1 && fail "a message box \"$title\" came up after $1"
  done
  return 0
}

wait_window() {
  session_window "$1"
  xdotool windowfocus --sync "$session_window_id" 2>/dev/null || true
}

wait_gone() {
  session_wait 5 session_not_shown "$1" || fail "\"$1\" did not close"
}

# table FILE EXPECTED_CSV WHEN: the table holds exactly these records, once
# the program has handled what it was given.
table_csv() {
  if [ "$on_server" -eq 0 ]; then
    "$tool" dump "$work/datas/$1" --format csv 2>&1 | tr -d '\r'
    return
  fi
  local copy
  copy="$(mktemp -d "$session_dir/copy.XXXXXX")"
  "$tool" copy "$registry" "$copy" >/dev/null 2>&1 && "$tool" dump "$copy/$1" --format csv 2>&1 | tr -d '\r'
  rm -rf "$copy"
}
table_is() { [ "$(table_csv "$1")" = "$2" ]; }
table() {
  session_wait 5 table_is "$1" "$2" && return 0
  local got
  got="$(table_csv "$1")"
  echo "e2e: $1 holds:" >&2
  echo "$got" >&2
  echo "e2e: expected:" >&2
  echo "$2" >&2
  fail "$1 is not as expected ($3)"
}

# edit_reads TEXT WHAT: the focused edit shows TEXT, read by selecting all
# of it and copying it.
clipboard_is() { [ "$("$clipboard" 2>/dev/null)" = "$1" ]; }
edit_reads() {
  for _ in 1 2 3; do
    xdotool key ctrl+a ctrl+c
    session_wait 3 clipboard_is "$1" && return 0
  done
  fail "$2 reads \"$("$clipboard" 2>/dev/null || true)\", not \"$1\""
}

# The menu "Управление", item INDEX (0 "Районы", 1 "Стоянки", 2 "Модели машин").
menu_item() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key F10
  session_wait 5 session_menu_open || fail "F10 opened no menu"
  local i
  for ((i = 0; i <= $1; i++)); do xdotool key Down; done
  session_settled
}

session_start
work="$session_dir/work"
if [ "$on_server" -eq 0 ]; then
  mkdir -p "$work/datas"
  session_run "$work" "$carbook"
else
  # The working folder has no datas: every table is on the server.
  mkdir -p "$work"
  host="${CARBOOK_TEST_PGHOST:?the server run needs the test server (CARBOOK_TEST_PGHOST)}"
  database="carbook_workday_$$"
  psql -q -h "$host" -U carbook_test -d postgres -c "CREATE DATABASE $database ENCODING 'WIN1251' \
    LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" || session_fail "no database made on the test server"
  trap 'session_cleanup; psql -q -h "$host" -U carbook_test -d postgres \
    -c "DROP DATABASE IF EXISTS $database WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
  registry="postgresql:///$database?host=$host&user=carbook_test"
  "$tool" create-registry "$registry" >/dev/null || session_fail "no registry made in $registry"
  session_run "$work" "$carbook" --registry "$registry"
fi
wait_window "Carbook v 1.0"
main="$session_window_id"

# The menu bar's height: the open menu drops from its lower edge.
xdotool key F10
session_wait 5 session_menu_open || fail "F10 opened no menu"
popup="$(xdotool search --onlyvisible --name '^carbook$' | head -n1)" || true
[ -n "$popup" ] || fail "F10 opened no menu"
geometry "$popup"
menu_top=$gy
geometry "$main"
menu_bar=$((menu_top - gy))
[ "$menu_bar" -gt 0 ] && [ "$menu_bar" -lt 100 ] || fail "a menu bar $menu_bar px high"
xdotool key Down
session_settled
session_shot "$shots/${shot_prefix}_menu.png"
# One Escape closes the menu; the window stays.
xdotool key Escape
session_wait 5 session_menu_closed || fail "Escape left the menu open"
session_settled
xdotool search --onlyvisible --name '^Carbook v 1.0$' >/dev/null 2>&1 || fail "Escape in the menu closed the window"

# -- Districts: "Управление" → "Районы".
menu_item 0
xdotool key Return
wait_window "Districts' list"
districts="$session_window_id"
table districts.bas "id,district" "the districts list creates its table"
click_in "$districts" districts_units 7 101 263 12 # the name
type_text "Центральный"
click_in "$districts" districts_units 7 116 84 11 # "Добавить"
no_message_box "adding a district"
table districts.bas "id,district
0,Центральный" "a district added"
session_shot "$shots/${shot_prefix}_districts.png"
click_in "$districts" districts_units 7 131 263 10 # "OK"
wait_gone "Districts' list"

# -- Stations: "Управление" → "Стоянки"; the district first.
menu_item 1
xdotool key Return
wait_window "Stations' list"
stations="$session_window_id"
click_in "$stations" stations_units 7 17 250 12 # the district combo's field
choose 0
click_in "$stations" stations_units 7 138 321 14 # the name
type_text "Вокзальная"
click_in "$stations" stations_units 7 157 111 10 # "Добавить"
no_message_box "adding a station"
table stations.bas "id,station,sid
0,Вокзальная,0" "a station added to the district"
session_shot "$shots/${shot_prefix}_stations.png"
click_in "$stations" stations_units 7 172 321 10 # "OK"
wait_gone "Stations' list"

# -- Models: "Управление" → "Модели машин"; two of them.
menu_item 2
xdotool key Return
wait_window "Models' list"
models="$session_window_id"
for model in Volvo Лада; do
  click_in "$models" models_units 7 104 246 12 # the name
  type_text "$model"
  click_in "$models" models_units 7 121 82 9 # "Добавить"
  no_message_box "adding the model $model"
done
table models.bas "id,model
0,Volvo
1,Лада" "two models added"
session_shot "$shots/${shot_prefix}_models.png"
click_in "$models" models_units 7 134 246 11 # "OK"
wait_gone "Models' list"

# -- Two cars in the main window: district, station, model, number, owner.
xdotool windowfocus --sync "$main" 2>/dev/null || true
click_main 37 7 80 12 # district
choose 0
click_main 179 7 100 12 # station
choose 0
add_car() {
  click_main 34 32 50 12 # model
  choose "$1"
  click_main 137 32 68 12 # number
  type_text "$2"
  click_main 232 32 78 12 # owner
  type_text "$3"
  click_main 12 47 59 9 # "Add into base"
  no_message_box "adding the car $2"
}
add_car 0 A111AA Иванов
add_car 1 B222BB Петров
table cars.bas "id,model,number,owner,cid,did
0,Volvo,A111AA,Иванов,0,0
1,Лада,B222BB,Петров,0,0" "two cars added"
session_shot "$shots/${shot_prefix}_main.png"
click_main 7 176 102 12 # the status line
edit_reads "Base has 2 cars" "the status line after two cars"

# The car list shows the newest first. Its rectangle is in pixels of a
# screen where a dialog unit was 2 px high, so its top is 125 / 2 units
# down; a click a little below that, under the column headings, lands on a
# row and gives the list a cursor, and the keys move it to row INDEX.
select_car() {
  local px py
  geometry "$main"
  px=$((gx + 60))
  py=$(awk -v o="$gy" -v t="$menu_bar" -v s="$gh" -v u="${main_units[1]}" \
    'BEGIN { printf "%d", o + t + 62.5 * (s - t) / u + 33 }')
  session_pointer "$px" "$py"
  xdotool click 1
  session_settled
  xdotool key Home
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  session_settled
}

# -- Change the older car: same number, a new owner (the model chosen last
# stays chosen).
select_car 1
click_main 137 32 68 12 # number
type_text A111AA
click_main 232 32 78 12 # owner
type_text Сидоров
click_main 77 47 108 9 # "Change information about car "
no_message_box "changing a car"
table cars.bas "id,model,number,owner,cid,did
0,Лада,A111AA,Сидоров,0,0
1,Лада,B222BB,Петров,0,0" "the older car changed in place"

# -- Find it by its owner, anywhere.
click_main 261 47 47 9 # "Find car"
wait_window "Search"
search="$session_window_id"
click_in "$search" search_units 30 16 60 12 # Kind
choose 1                                     # "By owner"
click_in "$search" search_units 30 30 60 12 # Place
choose 2                                     # "Any place"
click_in "$search" search_units 221 16 74 12 # owner
type_text Сидоров
click_in "$search" search_units 221 30 74 10 # "Search"
no_message_box "searching"
click_in "$search" search_units 8 172 90 12 # the count
edit_reads "1 cars finded" "the search's count"
xdotool key End # no selection in the picture
session_settled
session_shot "$shots/${shot_prefix}_search.png"
click_in "$search" search_units 122 177 50 8 # "OK"
wait_gone "Search"

# -- Delete the newer car.
select_car 0
click_main 190 47 65 9 # "Delete from base"
no_message_box "deleting a car"
table cars.bas "id,model,number,owner,cid,did
0,Лада,A111AA,Сидоров,0,0" "the newer car deleted"
session_shot "$shots/${shot_prefix}_main_after.png"
click_main 7 176 102 12 # the status line
edit_reads "Base has 1 cars" "the status line after the delete"

# -- Close the program.
session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || fail "the program ended with status $session_status"

table districts.bas "id,district
0,Центральный" "at the end"
table stations.bas "id,station,sid
0,Вокзальная,0" "at the end"
table models.bas "id,model
0,Volvo
1,Лада" "at the end"
table cars.bas "id,model,number,owner,cid,did
0,Лада,A111AA,Сидоров,0,0" "at the end"
echo "a working day done, status 0; screenshots ${shot_prefix}_*.png in $shots"
