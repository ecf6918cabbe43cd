#!/usr/bin/env bash
# A change that cannot be stored says so, with the store's reason on a
# second line: the datas folder goes away while the program runs, and Add
# brings the box up; the program goes on, and once the folder is back the
# same Add stores the car.
#   write_failure_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Вокзал Volvo

box_shown() { xdotool search --onlyvisible --name '^Attention$' >/dev/null 2>&1; }
box_gone() { ! box_shown; }

session_open_station "$carbook"
session_click text Model
session_choose models
session_click text Number
session_type A001
session_click text Owner
session_type Kim

mv "$work/datas" "$work/datas.away"
session_click "push button" "Add into base"
session_window Attention
text="$(session_atspi labels Attention label)"
session_shot "$shots/write_failure.png"
first="$(head -n1 <<<"$text")"
reason="$(sed -n 2p <<<"$text")"
[ "$first" = "Не удалось сохранить изменения" ] || session_fail "the box reads \"$text\""
[ "$reason" = "datas/cars.bas: the folder does not exist" ] ||
  session_fail "the box's second line reads \"$reason\", not the folder's absence"
session_keys "$session_window_id" Return
session_until "the box did not close" box_gone

mv "$work/datas.away" "$work/datas"
xdotool windowfocus --sync "$main"
session_click "push button" "Add into base"
# After the folder came back, the car is in.
session_table_reads cars.bas "id,model,number,owner,cid,did
0,Volvo,A001,Kim,0,0"
box_gone || session_fail "a box came up for the Add after the folder came back"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the failed Add said \"$first\" / \"$reason\"; the next one stored the car"
