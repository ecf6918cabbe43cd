#!/usr/bin/env bash
# A main window started without a cars table gives no control the keyboard
# focus: text typed at once lands nowhere, and Tab then starts at the
# district combo, whose field is still empty. Escape still closes the
# window while nothing has the focus.
#   no_focus_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр
rm "$work/datas/cars.bas"

focused_is() { [ "$(session_atspi focused)" = "$1" ]; }

# start: the main window, with nothing focused in it.
start() {
  session_run "$work" "$carbook"
  session_window "Carbook v 1.0"
  main="$session_window_id"
  xdotool windowfocus --sync "$main"
  # Asked only once the window holds the focus the window manager gave it.
  session_until "the window never had the focus" bash -c "xdotool getwindowfocus | grep -qx '$main'"
  session_until "the program did not answer the screen reader" session_atspi focused
  got="$(session_atspi focused)"
  [ "$got" = "none" ] || session_fail "\"$got\" has the focus"
}

start
xdotool type --delay 30 "xyz"
xdotool key Tab
session_until "Tab did not reach the district combo" focused_is "text District"
got="$(session_atspi text text District)"
[ -z "$got" ] || session_fail "the district combo's field reads \"$got\""
session_shot "$shots/no_focus.png"
session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"

start
xdotool key Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "no control had the focus; typed text landed nowhere; Escape closed the window"
