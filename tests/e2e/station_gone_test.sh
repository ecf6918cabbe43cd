#!/usr/bin/env bash
# Another program deletes the station the main window shows, or moves it to
# another district: the window shows it by itself (the station's field
# empties, only the stations still there are offered, no car is listed),
# what was typed stays, Add then asks for a station and stores nothing, and
# the next try stores the car at a station that is there.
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

box="Attention"
cars() { "$tool" dump "$work/datas/cars.bas" --format csv | tr -d '\r' | tail -n +2; }
reads() { [ "$(session_atspi text text "$1")" = "$2" ]; }
rows_are() { [ "$(session_atspi rows)" = "$1" ]; }
box_gone() { ! xdotool search --onlyvisible --name "^$box\$" >/dev/null 2>&1; }

# gone SHOT: the window shows by itself that its station is gone, keeping
# what was typed, and Add asks for a station and stores nothing.
gone() {
  local before
  before="$(cars)"
  session_until "the station's field still reads \"$(session_atspi text text Station)\"" reads Station ""
  reads District Центр || session_fail "the district's field reads \"$(session_atspi text text District)\""
  reads Number B002 || session_fail "the number typed is lost: \"$(session_atspi text text Number)\""
  reads Owner Петров || session_fail "the owner typed is lost: \"$(session_atspi text text Owner)\""
  session_until "cars are listed with no station chosen" rows_are ""
  session_shot "$1"
  session_click "push button" "Add into base"
  session_window "$box"
  local text
  text="$(session_atspi labels "$box" label)"
  [ "$text" = "Вы не указали стоянку" ] || session_fail "Add with the station gone says \"$text\""
  session_keys "$session_window_id" Return
  session_until "the box did not close" box_gone
  [ "$(cars)" = "$before" ] || session_fail "a car was stored at a station that is gone: $(cars)"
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
gone "$shots/station_gone_add.png"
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
gone "$shots/station_gone_change.png"

# Moved back, the same Change stores the car there once the district is
# chosen again (the reload left it with no station).
"$tool" update "$work/datas/stations.bas" --where id=1 sid=0 >/dev/null
session_click text District
session_choose "districts, again" 1
xdotool key Tab
session_choose "the district's stations read again"
session_until "Вокзал's car is not listed again" rows_are $'A001\tИванов\tVolvo'
session_click_cell 0 0
# Choosing the station put the stored texts back in the edits.
session_click text Number
session_type B002
session_click text Owner
session_type Петров
session_click "push button" "Change information about car "
session_until "the Change at the station moved back did not store B002: $(cars)" \
  bash -c "[ \"\$('$tool' dump '$work/datas/cars.bas' --format csv | tr -d '\r' | tail -n +2)\" = '0,Volvo,B002,Петров,1,0' ]"
box_gone || session_fail "a box came up for the Change at a station that is there"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "A station deleted or moved elsewhere showed by itself, typed texts kept, nothing stored; the next try stored the car"
