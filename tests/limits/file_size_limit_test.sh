#!/usr/bin/env bash
# The program under a file-size limit of 0 (a full disk, as `ulimit -f 0`
# makes it for one program): deleting a district needs its table written,
# the write fails, and the program says why and goes on working instead of
# dying of SIGXFSZ. The district is still there, in the file and the list.
#   file_size_limit_test.sh CARBOOK CARBOOK_TOOL
set -euo pipefail
carbook="$1"
tool="$2"
source "$(dirname "$0")/../e2e/xvfb_session.sh"

session_start
session_registry "$tool"
session_add districts district=Центр
before="$(md5sum <"$work/datas/districts.bas")"

session_run "$work" bash -c 'ulimit -f 0 && exec "$0"' "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"
session_keys "$main" F10
session_until "F10 opened no menu" session_menu_open
xdotool key Down Return
session_window "Districts' list"
districts="$session_window_id"
ATSPI_WINDOW="Districts' list" session_click_cell 0 0
session_click "push button" "Удалить"
session_window "Attention"
box_says() {
  [ "$(session_atspi labels Attention label)" = \
    "$(printf 'Не удалось сохранить изменения\ndatas/districts.bas: File too large')" ]
}
session_until "the box reads \"$(session_atspi labels Attention label)\"" box_says
session_keys "$session_window_id" Return
session_until "the box did not close" bash -c '! xdotool search --onlyvisible --name "^Attention\$"'
[ "$(md5sum <"$work/datas/districts.bas")" = "$before" ] || session_fail "the failed delete changed districts.bas"
district_listed() { [ "$(ATSPI_WINDOW="Districts' list" session_atspi rows 1)" = "Центр" ]; }
session_until "the list no longer shows the district: $(ATSPI_WINDOW="Districts' list" session_atspi rows 1)" \
  district_listed

session_keys "$districts" Escape
session_until "Escape did not close the districts' list" bash -c '! xdotool search --onlyvisible --name "^Districts. list\$"'
session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "under a file-size limit the delete failed with its reason; the program went on and ended normally"
