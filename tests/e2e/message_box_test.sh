#!/usr/bin/env bash
# Message boxes under a Russian locale: the Yes/No box of a delete
# confirmation reads «Да» and «Нет» (the toolkit's own translations), the
# program's caption and text stay exactly as written, and the box is drawn
# in the dialogs' font. No keeps the district.
#   message_box_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр Вокзал
before="$(md5sum <"$work/datas/districts.bas")"

# The Russian locale of the test's own, so no system locale is needed.
command -v localedef >/dev/null || session_fail "localedef is not installed (the package locales)"
mkdir -p "$session_dir/locale"
localedef -i ru_RU -f UTF-8 "$session_dir/locale/ru_RU.UTF-8" ||
  session_fail "no ru_RU locale could be made"

box="Attention!"
labels_are() { [ "$(session_atspi labels "$box" "$1" | sort | tr '\n' '|')" = "$2" ]; }

session_run "$work" env LOCPATH="$session_dir/locale" LANG=ru_RU.UTF-8 LANGUAGE= LC_ALL= "$carbook"
session_window "Carbook v 1.0"
session_keys "$session_window_id" F10
session_until "F10 opened no menu" session_menu_open
xdotool key Down Return
session_window "Districts' list"
districts="$session_window_id"
ATSPI_WINDOW="Districts' list" session_click_cell 0 0
session_click "push button" "Удалить"
session_window "$box"
session_until "the box's buttons read \"$(session_atspi labels "$box" "push button" | tr '\n' ' ')\"" \
  labels_are "push button" "Да|Нет|"
labels_are label "Вы действительно хотите удалить этот район?|" ||
  session_fail "the box reads \"$(session_atspi labels "$box" label | tr '\n' ' ')\""
font="$(ATSPI_WINDOW="$box" session_atspi font label "Вы действительно хотите удалить этот район?")"
[ "$font" = "Arial 10" ] || session_fail "the box's text is drawn in \"$font\", not the dialogs' Arial 10"
session_shot "$shots/message_box_ru.png"
session_click "push button" "Нет"
session_until "the box did not close" bash -c "! xdotool search --onlyvisible --name '^$box\$'"
[ "$(md5sum <"$work/datas/districts.bas")" = "$before" ] || session_fail "No deleted the district"

session_keys "$districts" Escape
session_until "Escape did not close the districts' list" bash -c '! xdotool search --onlyvisible --name "^Districts. list\$"'
session_keys "$(xdotool search --onlyvisible --name '^Carbook v 1\.0$' | head -n1)" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the Yes/No box read Да and Нет in the dialogs' font; No kept the district"
