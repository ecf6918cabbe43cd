#!/usr/bin/env bash
# Another program deletes the station the main window shows, or moves it to
# another district: Add and Change store nothing and say so in a box, the
# district and station combos are read again (the station's field empties,
# only the stations still there are offered), and what was typed stays for
# the next try, which stores the car at a station that is there.
#   station_gone_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"
session_add districts district=Центр
session_add districts district=Север
session_add stations station=Депо sid=0
session_add stations station=Вокзал sid=0
session_add models model=Volvo
session_add cars model=Volvo number=A001 owner=Иванов cid=1 did=0

box="Attention!"
cars() { "$tool" dump "$work/datas/cars.bas" --format csv | tr -d '\r' | tail -n +2; }
reads() { [ "$(session_atspi text text "$1")" = "$2" ]; }
rows_are() { [ "$(session_atspi rows)" = "$1" ]; }
box_gone() { ! xdotool search --onlyvisible --name "^$box\$" >/dev/null 2>&1; }

# told BUTTON SHOT: BUTTON pressed brings up the box that says the station
# is gone; it closes with Enter and nothing was stored.
told() {
  local before
  before="$(cars)"
  session_click "push button" "$1"
  session_window "$box"
  local text
  text="$(session_atspi labels "$box" label)"
  session_shot "$2"
  [ "$text" = "Произошла ошибка: такой стоянки нету" ] || session_fail "after $1 the box reads \"$text\""
  session_keys "$session_window_id" Return
  session_until "the box did not close" box_gone
  [ "$(cars)" = "$before" ] || session_fail "$1 stored a car at a station that is gone: $(cars)"
  session_until "the station's field still reads \"$(session_atspi text text Station)\"" reads Station ""
  reads District Центр || session_fail "the district's field reads \"$(session_atspi text text District)\""
  reads Number B002 || session_fail "the number typed is lost: \"$(session_atspi text text Number)\""
  reads Owner Петров || session_fail "the owner typed is lost: \"$(session_atspi text text Owner)\""
  rows_are "" || session_fail "cars are listed with no station chosen"
}

session_open_station "$carbook" 1 1  # Центр after Север, Депо after Вокзал
reads Station Депо || session_fail "the station's field reads \"$(session_atspi text text Station)\""
session_click text Model
session_choose models
session_click text Number
session_type B002
session_click text Owner
session_type Петров

# Add after the station was deleted: only Вокзал is offered then.
"$tool" remove "$work/datas/stations.bas" --where id=0 >/dev/null
told "Add into base" "$shots/station_gone_add.png"
session_click text Station
session_choose "the stations read again" 1
reads Station Вокзал || session_fail "after the reload the stations offered are not Вокзал alone"
session_until "Вокзал's car is not listed" rows_are $'A001\tИванов\tVolvo'

# Change after the station was moved to the other district.
session_click_cell 0 0
session_click text Number
session_type B002
session_click text Owner
session_type Петров
"$tool" update "$work/datas/stations.bas" --where id=1 sid=1 >/dev/null
told "Change information about car " "$shots/station_gone_change.png"

# Moved back, the same Change stores the car there once the district is
# chosen again (the reload left it with no station).
"$tool" update "$work/datas/stations.bas" --where id=1 sid=0 >/dev/null
session_click text District
session_choose "districts, again" 1
xdotool key Tab
session_choose "the district's stations read again"
session_until "Вокзал's car is not listed again" rows_are $'A001\tИванов\tVolvo'
session_click_cell 0 0
session_click "push button" "Change information about car "
session_until "the Change at the station moved back did not store B002: $(cars)" \
  bash -c "[ \"\$('$tool' dump '$work/datas/cars.bas' --format csv | tr -d '\r' | tail -n +2)\" = '0,Volvo,B002,Петров,1,0' ]"
box_gone || session_fail "a box came up for the Change at a station that is there"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "Add and Change at a station deleted or moved meanwhile were told and stored nothing; the next try stored the car"
