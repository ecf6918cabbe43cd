#!/usr/bin/env bash
# The real program on its own X server: it opens the main window on a small
# registry, Escape closes it, and the process ends with status 0.
#   main_window_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"
session_add districts district=Центральный
session_add stations station=Вокзальная sid=1
session_add models model=Volvo
for n in A001AA B002BB; do
  session_add cars model=Volvo number=$n owner=Иванов cid=1 did=1
done

before="$(cd "$work/datas" && md5sum ./*.bas)"

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
session_shot "$shots/main_window.png"
session_keys "$session_window_id" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
# Opening and closing the main window writes nothing.
[ "$(cd "$work/datas" && md5sum ./*.bas)" = "$before" ] || session_fail "the tables changed"
echo "main window shown, closed with Escape, status 0; screenshot $shots/main_window.png"
