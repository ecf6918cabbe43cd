#!/usr/bin/env bash
# Keys pressed in an open menu, or in a combo's open list, act on it only:
# Escape closes it, Enter chooses the highlighted item or nothing. Escape and Enter in the
# window itself still close it.
#   menu_keys_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"

main_is_up() {
  kill -0 "$session_pid" 2>/dev/null && xdotool search --onlyvisible --name '^Carbook v 1\.0$' >/dev/null 2>&1
}

# Keys reach the program in order: once F10 has opened the menu again, the
# keys before it have been handled, and the program is still there.
still_running_after() {
  session_until "the menu did not open again: $1 ended the program" session_menu_open
  main_is_up || session_fail "$1 closed the main window"
  xdotool key Escape
  session_until "Escape left the menu open" session_menu_closed
}

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"

# F10 opens "Управление"; Escape closes it and nothing else.
session_keys "$main" F10
session_until "F10 opened no menu" session_menu_open
xdotool key Escape
session_until "Escape left the menu open" session_menu_closed
xdotool key F10
still_running_after "Escape in the open menu"

# A combo's open list is a menu too: Escape closes the list alone.
session_until "the district combo has no focus" bash -c "[ \"\$(/usr/bin/python3 '$session_here/atspi.py' focused)\" = 'text District' ]"
xdotool key alt+Down
session_until "Alt+Down opened no list" session_menu_open
xdotool key Escape
session_until "Escape left the list open" session_menu_closed
xdotool key F10
still_running_after "Escape in a combo's open list"

# "Помощь" opened by a click has no item highlighted: Enter chooses nothing.
session_click menu "Помощь"
session_until "a click opened no menu" session_menu_open
session_shot "$shots/menu_keys_help.png"
xdotool key Return
xdotool key Escape F10
still_running_after "Enter in the open menu"

# Enter on a highlighted item runs it: "Районы" opens its dialog, whose own
# Escape closes it.
xdotool key F10
session_until "F10 opened no menu" session_menu_open
xdotool key Down Return
session_window "Districts' list"
session_keys "$session_window_id" Escape
session_until "Escape did not close the districts' list" \
  bash -c '! xdotool search --onlyvisible --name "^Districts. list\$"'
main_is_up || session_fail "closing the districts' list closed the main window"

# "Помощь" → "About" from the keyboard; its Escape closes it.
xdotool key F10
session_until "F10 opened no menu" session_menu_open
xdotool key Right Down Down Return
session_window "About Carbook"
session_shot "$shots/about.png"
session_keys "$session_window_id" Escape
session_until "Escape did not close the About box" bash -c '! xdotool search --onlyvisible --name "^About Carbook\$"'
main_is_up || session_fail "closing the About box closed the main window"

# Enter in an edit of the main window closes it.
session_click text Number
session_until "the number edit took no focus" bash -c "[ \"\$(/usr/bin/python3 '$session_here/atspi.py' focused)\" = 'text Number' ]"
xdotool key Return
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "keys in an open menu stayed in it; Enter in the window ended the program with status 0"
