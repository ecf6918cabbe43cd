#!/usr/bin/env bash
# The districts' list of one copy of Carbook, scrolled down with the wheel
# and nothing selected, while a second program adds a district that sorts
# above every other: within a second the list shows the new one, and the
# district that was at its top is still at its top.
#   reference_scroll_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"
for n in $(seq -w 10 69); do session_add districts district="K$n"; done
trap 'session_cleanup' EXIT

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
session_settled
xdotool key --clearmodifiers F10
session_until "F10 opened no menu" session_menu_open
xdotool key Down Return
session_window "Districts' list"
session_settled
# Questions go to the districts' window alone, not to the car list under it.
export ATSPI_WINDOW="Districts' list"
top_shown() { session_atspi shown-rows | cut -d' ' -f1; }
scrolled() { [ "$(top_shown)" -gt 5 ]; }
top_is() { [ "$(top_shown)" = "$1" ]; }
first_entry_is() { [ "$(session_atspi rows 1)" = "$1" ]; }

session_until "the districts' list lists nothing" first_entry_is K10
read -r x y w h < <(session_atspi table-extents)
session_pointer $((x + w / 2)) $((y + h / 2))
for _ in 1 2 3 4; do xdotool click 5; done
session_until "the wheel did not scroll the districts' list" scrolled
sleep 0.5
top_before="$(top_shown)"

session_add districts district=A00
session_wait 2 first_entry_is A00 || session_fail "the list still lists $(session_atspi rows 1) first"
top_is "$((top_before + 1))" || session_wait 1 top_is "$((top_before + 1))" ||
  session_fail "the list shows entry $(top_shown) at its top, not $((top_before + 1)) (was $top_before)"
session_shot "$shots/reference_scroll.png"
