#!/usr/bin/env bash
# The main window without the mouse: the template's tab order, Alt+Down to
# open a combo, Enter on the focused button, a car added; Home in the car
# list selects it and Enter on Delete removes it; Escape closes.
#   keyboard_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Вокзал Volvo

# One key at a time, each handled before the next: a combo's list open
# after alt+Down, closed after any other key, and the program answering.
keys() {
  local key
  for key in "$@"; do
    session_keys "$session_window_id" "$key"
    if [ "$key" = alt+Down ]; then
      session_until "alt+Down opened no list" session_menu_open
    else
      session_until "a list stayed open after $key" session_menu_closed
      session_settled
    fi
  done
}

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
# The district combo has the focus; each combo is one Tab stop.
keys alt+Down Return Tab alt+Down Return Tab
xdotool type --delay 50 "K100"
keys Tab
xdotool type --delay 50 "Kim"
# Owner, then Add, Delete and Change, then the model combo.
keys Tab Tab Tab Tab alt+Down Return
# Back to "Add into base", and Enter clicks it.
keys shift+Tab shift+Tab shift+Tab Return

session_wait 5 session_table_is cars.bas "id,model,number,owner,cid,did
0,Volvo,K100,Kim,0,0" || true
session_shot "$shots/keyboard.png"
session_table_reads cars.bas "id,model,number,owner,cid,did
0,Volvo,K100,Kim,0,0"
# One click, one car: no duplicate-number message came up.
if xdotool search --onlyvisible --name "^(carbook|Attention!?)\$" >/dev/null 2>&1; then
  session_fail "a message box came up (screenshot $shots/keyboard.png)"
fi

# The new car's list has the focus; Home selects its first row. shift+Tab
# goes to the column headings first (a keyboard user sorts there), then
# five Tab stops back to "Delete from base", which removes the car.
focused_is() { [ "$(session_atspi focused)" = "$1" ]; }
session_until "the car list did not take the focus after Add: \"$(session_atspi focused)\"" focused_is "table "
keys Home shift+Tab
session_until "shift+Tab from the rows did not reach the headings: \"$(session_atspi focused)\"" \
  focused_is "table column header Номер"
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
session_until "shift+Tab did not reach Delete: \"$(session_atspi focused)\"" focused_is "push button Delete from base"
keys Return
session_table_reads cars.bas "id,model,number,owner,cid,did"

keys Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "a car added and deleted with the keyboard alone; Escape ended the program with status 0"
