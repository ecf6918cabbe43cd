#!/usr/bin/env bash
# carbook.exe under wine, as a Windows user has it: started on a datas
# folder, its main window found by title, a car added with the keyboard
# alone, About from the system menu, Help (F1 and the menu's item) saying
# so in a box while there is no Help.chm and else opening it in the shell's
# viewer, Escape ending it with status 0, and the tables holding the car.
# Wine runs in a Russian locale, as the operators' Windows does, so the
# help's Russian title reads as it does there. Leaves a screenshot of the
# main window.
#   main_window_test.sh CARBOOK_EXE LINUX_CARBOOK_TOOL HELP_CHM SCREENSHOT_DIR
set -euo pipefail
exe=$1 tool=$2 help=$3 shots=$4
source "$(dirname "$0")/../wine_session.sh"
session_start
# The locale of the test's own, so no system locale is needed.
command -v localedef >/dev/null || session_fail "localedef is not installed (the package locales)"
mkdir -p "$session_dir/locale"
localedef -i ru_RU -f UTF-8 "$session_dir/locale/ru_RU.UTF-8" || session_fail "no ru_RU locale could be made"
export LOCPATH="$session_dir/locale" LANG=ru_RU.UTF-8 LANGUAGE="" LC_ALL=""

work=$session_dir/work
mkdir -p "$work/datas"
"$tool" create-registry "$work/datas" >/dev/null
"$tool" append "$work/datas/districts.bas" district=Центр >/dev/null
"$tool" append "$work/datas/stations.bas" station=Вокзал sid=0 >/dev/null
"$tool" append "$work/datas/models.bas" model=Volvo >/dev/null

# A combo's list and the system menu are windows of the program without a
# title.
popup_shown() {
  local w name
  for w in $(xdotool search --onlyvisible --classname '^carbook\.exe$' 2>/dev/null); do
    name="$(xdotool getwindowname "$w" 2>/dev/null)" && [ -z "$name" ] && return 0
  done
  return 1
}
popup_gone() { ! popup_shown; }
# One key at a time. The program takes keys in order; what the test waits
# for is a list or menu that a key opens (F4, Alt+Space) or closes (Enter,
# Escape).
keys() {
  local key
  for key in "$@"; do
    session_keys "$key"
    case "$key" in
      F4 | alt+space) session_wait 10 popup_shown || session_fail "$key opened no list or menu" ;;
      Return | Escape) session_wait 10 popup_gone || session_fail "a list or menu stayed open after $key" ;;
    esac
  done
}
type_text() { xdotool type --delay 50 "$1"; }
cars() { "$tool" dump "$work/datas/cars.bas" --format csv | tr -d '\r'; }
cars_are() { [ "$(cars)" = "$1" ]; }
not_shown() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Waits until no window titled exactly TITLE is shown; else fails with WHY.
gone() {
  session_wait 10 not_shown "$1" || session_fail "$2"
}
# Help by F1, or by "Help", the first item of "Помощь", the second menu.
ask_help() {
  session_window "$main"
  case "$1" in
    F1) keys F1 ;;
    menu) keys F10 Right Down Return ;;
  esac
}

session_run "$work" "$exe"
session_window "Carbook v 1.0"
# The district combo has the focus. F4 opens a combo's list, Down picks
# its first entry, Enter closes it; each combo is one Tab stop.
keys F4 Down Return Tab F4 Down Return Tab
type_text "K100"
keys Tab
type_text "Kim"
# Owner, then Add, Delete and Change, then the model combo.
keys Tab Tab Tab Tab F4 Down Return
# Back to "Add into base", and Enter clicks it.
keys shift+Tab shift+Tab shift+Tab Return

expected="id,model,number,owner,cid,did
0,Volvo,K100,Kim,0,0"
session_wait 10 cars_are "$expected" || true
shot=$shots/wine-main-window.png
session_shot "$shot"
got=$(cars)
[ "$got" = "$expected" ] || session_fail "the cars table holds
$got
instead of
$expected (screenshot $shot)"

# The system menu's last item is "About Carbook...", after a separator.
keys alt+space Up Return
main=$session_window_title
session_window "About Carbook"
keys Return
gone "About Carbook" "Enter left the About box open"

# Without Help.chm in the working folder, Help says so in a box, which
# Enter closes, and the program goes on.
for way in F1 menu; do
  ask_help "$way"
  session_window "Attention"
  keys Return
  gone "Attention" "Enter left the box for a missing Help.chm ($way) open"
done

# With it, Help asks the shell to open Help.chm: wine's HTML Help viewer
# shows it, in one window, under the help's title, and no box comes up.
cp "$help" "$work/Help.chm"
title="Справка Carbook"
for way in F1 menu; do
  ask_help "$way"
  session_window "$title"
  [ "$(xdotool search --onlyvisible --name "^$title\$" | wc -l)" -eq 1 ] ||
    session_fail "more than one help window ($way)"
  xdotool search --onlyvisible --name "^Attention\$" >/dev/null 2>&1 &&
    session_fail "a box came up although the help opened ($way)"
  xdotool windowclose "$session_window_id" 2>/dev/null || xdotool key --window "$session_window_id" alt+F4
  gone "$title" "the help viewer did not close ($way)"
done

session_window "$main"
keys Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "carbook.exe ended with status $session_status"
echo "carbook.exe: a car added with the keyboard alone, About from the system menu, Help by F1 and the menu with and without Help.chm, status 0 (screenshot $shot)"
