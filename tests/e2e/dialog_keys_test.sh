#!/usr/bin/env bash
# Every window without the mouse: Tab visits the controls in the template's
# order, each announced to screen readers by its label or its text, and
# comes back round; the work of each dialog is done with Tab, Alt+Down,
# arrows, Enter and Escape alone. Enter on a focused button presses it,
# Enter in an edit presses the default button (OK), Escape closes the
# window. In a Yes/No box, Enter takes the focused button.
#   dialog_keys_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Вокзал Volvo
session_add cars model=Volvo number=A001 owner=Иванов cid=0 did=0

focused() { session_atspi focused 2>/dev/null; }
focused_is() { [ "$(focused)" = "$1" ]; }
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
gone() { ! shown "$1"; }

# cycle WINDOW CONTROL...: from the first control, which has the focus,
# Tab reaches each of the others in turn and then the first again.
cycle() {
  local window="$1" want got
  shift
  session_until "\"$window\" opened with \"$(focused)\" focused, not \"$1\"" focused_is "$1"
  for want in "${@:2}" "$1"; do
    xdotool key Tab
    session_until "Tab in \"$window\" went to \"$(focused)\", not \"$want\"" focused_is "$want"
  done
}

# tab_to CONTROL: Tab until CONTROL has the focus.
tab_to() {
  local before
  for _ in $(seq 16); do
    before="$(session_atspi focused)"
    [ "$before" = "$1" ] && return 0
    xdotool key Tab
    session_wait 2 focus_left "$before" || true
  done
  session_until "Tab never reached \"$1\"" focused_is "$1"
}
focus_left() { [ "$(session_atspi focused)" != "$1" ]; }


table_is() {
  session_wait 5 session_table_is "$1" "$2" && return 0
  local got
  got="$(session_table_csv "$1")"
  session_shot "$shots/dialog_keys_failure.png" || true
  session_fail "$1 holds
$got
and not
$2 ($3; screenshot $shots/dialog_keys_failure.png)"
}

# open_menu_item DOWNS TITLE: "Управление", DOWNS items down, Enter.
open_menu_item() {
  xdotool windowfocus --sync "$main"
  xdotool key F10
  session_until "F10 opened no menu" session_menu_open
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
  session_window "$2"
}

# close_with KEY TITLE
close_with() {
  xdotool key "$1"
  session_until "$1 did not close \"$2\"" gone "$2"
}

# The toolkit's own buttons (Yes, No) in English, whatever the user's locale.
session_run "$work" env LANG=C.UTF-8 LANGUAGE= LC_ALL= "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"
xdotool windowfocus --sync "$main"
# The status line and the car list have no label; they are read by their
# text and their column headings.
cycle "Carbook v 1.0" "text District" "text Station" "text Number" "text Owner" \
  "push button Add into base" "push button Delete from base" "push button Change information about car " \
  "text Model" "push button Find car" "text " "table "

# -- Districts: a district added and one deleted, by keys alone.
open_menu_item 1 "Districts' list"
cycle "Districts' list" "push button OK" "push button Добавить" "push button Удалить" "table " \
  "text Название района" "push button Изменить"
tab_to "text Название района"
session_type "Север"
tab_to "push button Добавить"
xdotool key Return
table_is districts.bas "id,district
0,Центр
1,Север" "Enter on Добавить"
# The new district is selected in the list, which has the focus; Удалить
# deletes it at once, as it has no stations. The selection moves on to
# Центр, whose station makes Удалить ask first: the box opens on Yes, Tab
# reaches No (past the box's text, which can be selected and copied), and
# Enter on it keeps the district.
session_until "the list did not take the focus after Add" focused_is "table "
tab_to "push button Удалить"
xdotool key Return
table_is districts.bas "id,district
0,Центр" "Enter on Удалить"
xdotool key Return
session_window "Attention!"
session_until "the box opened with \"$(focused)\" focused" focused_is "push button Yes"
tab_to "push button No"
close_with Return "Attention!"
table_is districts.bas "id,district
0,Центр" "Enter on No"
# Enter in the edit presses OK, the default button.
tab_to "text Название района"
close_with Return "Districts' list"

# -- Stations: the district from its combo, a station added. Tab from the
# typed name to Добавить passes the list, which takes no selection from
# the focus: the name stays as typed.
open_menu_item 2 "Stations' list"
cycle "Stations' list" "push button OK" "table " "text Выберите название района" "push button Добавить" \
  "push button Удалить" "text Название стоянки" "push button Изменить"
tab_to "text Выберите название района"
session_choose districts 0
session_until "the district's stations are not listed" [ "$(ATSPI_WINDOW="Stations' list" session_atspi rows)" = "Вокзал" ]
tab_to "text Название стоянки"
session_type "Рынок"
tab_to "push button Добавить"
xdotool key Return
table_is stations.bas "id,station,sid
0,Вокзал,0
1,Рынок,0" "Enter on Добавить"
close_with Escape "Stations' list"

# -- Models: an entry chosen with Home, a model added; Escape closes.
open_menu_item 3 "Models' list"
cycle "Models' list" "push button OK" "table " "text Марка машины" "push button Добавить" \
  "push button Удалить" "push button Изменить"
# Home in the list, which took no selection from the focus, selects its
# first entry, and the entry's name shows in the edit.
tab_to "table "
xdotool key Home
session_until "Home in the list did not show Volvo in the edit" \
  [ "$(ATSPI_WINDOW="Models' list" session_atspi text text "Марка машины")" = Volvo ]
tab_to "text Марка машины"
session_type "Лада"
tab_to "push button Добавить"
xdotool key Return
table_is models.bas "id,model
0,Volvo
1,Лада" "Enter on Добавить"
close_with Escape "Models' list"

# -- Search: by owner, anywhere; Enter on Search lists the car, Enter in
# the owner's edit presses OK. Only the kind's input is enabled, so the
# owner's edit and the model combo are no Tab stops yet.
xdotool windowfocus --sync "$main"
tab_to "push button Find car"
xdotool key Return
session_window "Search"
cycle "Search" "push button OK" "text Number" "push button Search" "text Kind" "text Place" "text " "table "
tab_to "text Kind"
session_choose kinds 1
tab_to "text Place"
session_choose places 2
tab_to "text Owner"
session_type "Иванов"
tab_to "push button Search"
xdotool key Return
session_until "the search did not list the car" \
  [ "$(ATSPI_WINDOW=Search session_atspi rows)" = $'A001\tИванов\tVolvo\tВокзал\tЦентр' ]
session_shot "$shots/search_keys.png"
tab_to "text Owner"
close_with Return "Search"

# -- About: its OK has the focus; Enter closes it.
xdotool windowfocus --sync "$main"
xdotool key F10
session_until "F10 opened no menu" session_menu_open
xdotool key Right Down Down Return
session_window "About Carbook"
session_until "the About box opened with \"$(focused)\" focused" focused_is "push button OK"
close_with Return "About Carbook"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "every window: the template's tab order, labelled controls, its work done by keys alone"
