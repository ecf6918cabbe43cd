#!/usr/bin/env bash
# Choosing the entry a combo already shows runs its handler again: the
# station chosen again lists the car another copy of the program added, and
# the district chosen again empties the car list and the station's field.
# Chosen with the keyboard (Alt+Down opens the list on the entry shown,
# Enter takes it) and with the mouse (a click on the combo's button, a
# click on the entry). The same in the stations' list, whose district
# chosen again lists the station another copy added.
#   rechoose_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Вокзал
session_add cars model=Volvo number=A001 owner=Иванов cid=0 did=0

rows_are() { [ "$(session_atspi rows)" = "$1" ]; }
station_reads() { [ "$(session_atspi text text Station)" = "$1" ]; }
focused_is() { [ "$(session_atspi focused)" = "$1" ]; }

# click_choose COMBO ENTRY: the combo named COMBO opened by its button,
# ENTRY clicked in its list.
click_choose() {
  local x y w h
  read -r x y w h < <(session_atspi extents text "$1") || session_fail "no combo \"$1\""
  session_pointer $((x + w + 10)) $((y + h / 2))
  xdotool click 1
  session_until "a click did not open the list of \"$1\"" session_menu_open
  session_click_entry "$2"
  session_until "a click on \"$2\" did not close the list" session_menu_closed
}

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"
session_until "the district combo has no focus" focused_is "text District"
xdotool windowfocus --sync "$main"
session_choose "districts"
xdotool key Tab
session_until "Tab did not reach the station combo" focused_is "text Station"
session_choose "stations"
session_until "the station's car is not listed" rows_are $'A001\tИванов\tVolvo'

# Another copy of the program adds a car at the station.
session_add cars model=Lada number=B002 owner=Петров cid=0 did=0
session_choose "stations, again"
session_until "the station chosen again does not list the new car: $(session_atspi rows | tr '\t\n' ' /')" \
  rows_are $'B002\tПетров\tLada\nA001\tИванов\tVolvo'
session_shot "$shots/rechoose_station.png"

# Once more, with the mouse.
session_add cars model=Audi number=C003 owner=Сидоров cid=0 did=0
click_choose Station Вокзал
session_until "the station clicked again does not list the new car: $(session_atspi rows | tr '\t\n' ' /')" \
  rows_are $'C003\tСидоров\tAudi\nB002\tПетров\tLada\nA001\tИванов\tVolvo'

xdotool key shift+Tab
session_until "shift+Tab did not reach the district combo" focused_is "text District"
session_choose "districts, again"
session_until "the district chosen again left cars listed" rows_are ""
session_until "the district chosen again left a station shown" station_reads ""

# The stations' list: its district chosen by keys, then clicked again
# after another copy added a station to it.
stations_are() { [ "$(ATSPI_WINDOW="Stations' list" session_atspi rows)" = "$1" ]; }
session_keys "$main" F10
session_until "F10 opened no menu" session_menu_open
xdotool key Down Down Return
session_window "Stations' list"
stations="$session_window_id"
session_click text "Выберите название района"
session_choose "the stations' districts"
session_until "the district's stations are not listed" stations_are "Вокзал"
session_add stations station=Рынок sid=0
click_choose "Выберите название района" Центр
session_until "the district clicked again does not list the new station: $(ATSPI_WINDOW="Stations' list" session_atspi rows | tr '\n' /)" \
  stations_are $'Вокзал\nРынок'
session_keys "$stations" Escape
session_until "Escape did not close the stations' list" bash -c '! xdotool search --onlyvisible --name "^Stations. list\$"'

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the station and the district chosen again, by keys and by clicks, ran their handlers, also in the stations' list"
