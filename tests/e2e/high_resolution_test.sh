#!/usr/bin/env bash
# Every window fits its screen whole at the toolkit's scale (GDK_SCALE):
# the window with its frame lies within the screen, and every control
# within its window. A screen too small for a window at scale 2 (1280x1024
# counts 640x512 there) gets the window in a smaller font, not cut off.
# Leaves a picture of the screen with each window on it in SCREENSHOT_DIR.
#   high_resolution_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR WIDTHxHEIGHT SCALE
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
screen="$4"
scale="$5"
source "$(dirname "$0")/xvfb_session.sh"

session_start "${screen}x24"
session_registry "$tool"
session_add districts district=Центр
session_add stations station=Вокзал sid=0
session_add models model=Volvo
session_add cars model=Volvo number=A001 owner=Иванов cid=0 did=0
screen_w="${screen%x*}"
screen_h="${screen#*x}"

# geometry WINDOW: sets x y w h of the window's inside on the screen, and
# left right top bottom of the frame the window manager draws round it.
geometry() {
  local info
  info="$(xwininfo -id "$1")"
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/Width:/ { print $2 }' <<<"$info")
  h=$(awk '/Height:/ { print $2 }' <<<"$info")
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  [ -n "$bottom" ]
}

# check TITLE NAME: the window titled TITLE and all it holds show whole.
check() {
  local id outside
  session_window "$1"
  id="$session_window_id"
  session_until "no frame round \"$1\"" geometry "$id"
  session_shot "$shots/screen_${screen}_scale${scale}_$2.png"
  ((x - left >= 0 && y - top >= 0 && x + w + right <= screen_w && y + h + bottom <= screen_h)) ||
    session_fail "at scale $scale \"$1\" with its frame spans $((x - left)),$((y - top)) to" \
      "$((x + w + right)),$((y + h + bottom)), off the ${screen} screen"
  # The program joins the screen readers' bus a moment after its window shows.
  session_until "\"$1\" is not on the screen readers' bus" session_atspi outside "$1"
  outside="$(session_atspi outside "$1")"
  [ -z "$outside" ] || session_fail "at scale $scale these reach past the edges of \"$1\":
$outside"
}

# close TITLE: Escape closes the window titled TITLE.
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
close() {
  xdotool key Escape
  session_until "Escape did not close \"$1\"" gone "$1"
}

# from_menu KEYS TITLE NAME: F10, the KEYS in the open menu, Enter.
from_menu() {
  xdotool windowfocus --sync "$main"
  xdotool key F10
  session_until "F10 opened no menu" session_menu_open
  local key
  for key in $1; do xdotool key "$key"; done
  xdotool key Return
  check "$2" "$3"
  close "$2"
}

session_run "$work" env GDK_SCALE="$scale" "$carbook"
check "Carbook v 1.0" main
main="$session_window_id"
from_menu "Down" "Districts' list" districts
from_menu "Down Down" "Stations' list" stations
from_menu "Down Down Down" "Models' list" models
from_menu "Right Down Down" "About Carbook" about

# Screen readers count the toolkit's pixels, the pointer the screen's.
xdotool windowfocus --sync "$main"
read -r bx by bw bh <<<"$(session_atspi extents "push button" "Find car")"
session_pointer $(((bx + bw / 2) * scale)) $(((by + bh / 2) * scale))
xdotool click 1
check Search search
close Search

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "at scale $scale every window and all it holds lay within the $screen screen"
