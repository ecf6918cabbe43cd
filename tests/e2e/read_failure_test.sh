#!/usr/bin/env bash
# A read that cannot be made says so, with the store's reason on a second
# line: another program holds the stations table past the wait while the
# user chooses another district; the box comes up and the district chosen
# before is shown again. Once the table is let go, the same choice lists
# the district's stations.
#   read_failure_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Вокзал Volvo
session_add districts district=Север
session_add stations station=Порт sid=1

box_shown() { xdotool search --onlyvisible --name '^Attention$' >/dev/null 2>&1; }
box_gone() { ! box_shown; }
district_reads() { [ "$(session_atspi text text District)" = "$1" ]; }

# The sorted combo: Север, then Центр.
session_open_station "$carbook" 1 0
district_reads Центр || session_fail "the district reads \"$(session_atspi text text District)\""

lock="$work/datas/.stations.bas.lock"
( exec 9>"$lock" && flock -x 9 && exec sleep 120 ) &
holder=$!
trap 'kill "$holder" 2>/dev/null || true; session_cleanup' EXIT
session_until "the stations table was not held" bash -c "! flock -n -s '$lock' true"

xdotool key shift+Tab
session_until "the district combo has no focus" session_focused_is "text District"
session_choose districts 0
session_window Attention
text="$(session_atspi labels Attention label)"
session_shot "$shots/read_failure.png"
[ "$(head -n1 <<<"$text")" = "Не удалось прочитать базу" ] || session_fail "the box reads \"$text\""
[ "$(sed -n 2p <<<"$text")" = "datas/stations.bas: in use by another program" ] ||
  session_fail "the box's second line reads \"$(sed -n 2p <<<"$text")\""
session_keys "$session_window_id" Return
session_until "the box did not close" box_gone
session_until "the district chosen before did not come back" district_reads Центр

kill "$holder"
wait "$holder" 2>/dev/null || true
xdotool windowfocus --sync "$main"
session_until "the district combo has no focus" session_focused_is "text District"
session_choose districts 0
session_until "the district Север was not chosen" district_reads Север
box_gone || session_fail "a box came up once the table was let go"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the held table said \"$(sed -n 2p <<<"$text")\"; the district came back, and once let go was listed"
