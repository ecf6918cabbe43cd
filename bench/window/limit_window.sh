#!/usr/bin/env bash
# The real program on a registry at the format's limit (65,535 districts,
# stations, models and cars, or REFERENCES of each reference; district 0
# holds every station, station 0 every car), under Xvfb and openbox, driven
# from the keyboard. Prints one line per figure, "NAME MILLISECONDS" (the
# last "peak_kb KB"):
#   start              from the start of the program to its window on screen
#   district_open      Alt+Down in the district combo to its list painted
#   station_refill     Enter on district 0 to the station combo refilled
#   station_open       Alt+Down in the station combo (all the stations)
#   cars_shown         Enter on station 0 to its 65,535 cars painted
#   model_open         Alt+Down in the model combo
#   districts_window, stations_window, models_window, search_window
#                      the key that opens the window to the window painted
#   stations_district_open  Alt+Down in the stations' window's combo
#   stations_list      Enter on district 0 to its stations listed
#   search_model_open  Alt+Down in the search window's model combo
#   districts_closed, stations_closed, models_closed
#                      Escape in the window to the main window's combos
#                      (and for districts and stations its cars) refilled
#   peak_kb            the program's peak resident memory
# A step that shows nothing ends the run: the name of the step, and what the
# program printed, go to the standard error, and the status is 1.
#   limit_window.sh BIN_DIR [REFERENCES]
set -euo pipefail
bin="$(cd "$1" && pwd)"
references="${2:-65535}"
source "$(dirname "$0")/../../tests/e2e/xvfb_session.sh"

probe_fail() {
  echo "limit_window: $*" >&2
  [ -f "${session_log:-}" ] && sed 's/^/program: /' "$session_log" >&2
  exit 1
}

# The time from KEY to the last painting of at least 20,000 pixels anywhere
# on the screen, once nothing has been drawn for 300 ms.
measure() {
  local name="$1" key="$2" ms
  ms="$("$bin/carbook_paint_probe" root "$key" 300 20000)" || probe_fail "$name: nothing painted after $key"
  echo "$name $ms"
}

keys() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}

until_shown() {
  local what="$1"
  shift
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  probe_fail "$what"
}

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
window_gone() { ! window_shown "$1"; }

# The window titled TITLE is there, and has the keyboard.
focus_window() {
  until_shown "no window \"$1\"" window_shown "$1"
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^$1\$" | head -n1)"
  sleep 0.3
}

# The menu "Управление" open, on item INDEX.
menu_item() {
  focus_window "Carbook v 1.0"
  xdotool key --clearmodifiers F10
  until_shown "F10 opened no menu" session_menu_open
  local i
  for ((i = 0; i <= $1; i++)); do keys Down; done
}

# WINDOW opened by KEY is measured, then closed by Escape, measured too.
open_measured() {
  measure "$1_window" "$3"
  focus_window "$2"
}
close_measured() {
  measure "$1_closed" Escape
  until_shown "Escape did not close \"$2\"" window_gone "$2"
}

session_start
work="$session_dir/work"
"$bin/carbook_limit_registry" "$work" "$references" || probe_fail "no registry made"
# No blinking text cursor and no animations: they would draw on the screen
# while the probe waits for it to stay unchanged.
mkdir -p "$session_dir/config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n' >"$session_dir/config/gtk-3.0/settings.ini"
export XDG_CONFIG_HOME="$session_dir/config"

started=$(date +%s%N)
session_run "$work" env NO_AT_BRIDGE=1 "$bin/carbook"
for _ in $(seq 6000); do
  window_shown "Carbook v 1.0" && break
  kill -0 "$session_pid" 2>/dev/null || probe_fail "the program ended before its window showed"
  sleep 0.005
done
window_shown "Carbook v 1.0" || probe_fail "no main window within 30 s"
echo "start $((($(date +%s%N) - started) / 1000000))"
sleep 1
focus_window "Carbook v 1.0"

# The district combo has the focus; the model combo is six Tab stops after
# the station combo.
measure district_open alt+Down
keys Home
measure station_refill Return
keys Tab
measure station_open alt+Down
keys Home
measure cars_shown Return
keys Tab Tab Tab Tab Tab Tab
measure model_open alt+Down
keys Escape

menu_item 0
open_measured districts "Districts' list" Return
close_measured districts "Districts' list"

# The stations' window opens on OK; its combo is two Tab stops on.
menu_item 1
open_measured stations "Stations' list" Return
keys Tab Tab
measure stations_district_open alt+Down
keys Home
measure stations_list Return
close_measured stations "Stations' list"

menu_item 2
open_measured models "Models' list" Return
close_measured models "Models' list"

# The model combo has kept the focus; Find car is the Tab stop after it.
# The search window opens on OK; its model combo, two Tab stops before the
# kind, takes input once the kind is "By model", the kind's last entry.
focus_window "Carbook v 1.0"
keys Tab
open_measured search Search space
keys Tab Tab Tab
keys alt+Down
keys End
keys Return
keys shift+Tab shift+Tab
measure search_model_open alt+Down
keys Escape Escape
until_shown "Escape did not close the search window" window_gone Search

echo "peak_kb $(awk '/^VmHWM:/ {print $2}' "/proc/$session_pid/status")"
