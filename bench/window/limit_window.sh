#!/usr/bin/env bash
# The real program on a registry at the format's limit (65,535 districts,
# stations, models and cars; district 0 holds every station, station 0
# every car), under Xvfb and openbox, driven from the keyboard. Prints one
# line per figure, "NAME MILLISECONDS" (the last "peak_kb KB"):
#   start            from the start of the program to its window on screen
#   district_open    Alt+Down in the district combo to its list painted
#   station_refill   Enter on district 0 to the station combo refilled
#   station_open     Alt+Down in the station combo (65,535 entries)
#   cars_shown       Enter on station 0 to its 65,535 cars painted
#   districts_window, stations_window, models_window
#                    the menu item's Enter to the reference window painted
#   stations_district_open  Alt+Down in the stations' window's combo
#   stations_list    Enter on district 0 to its 65,535 stations listed
#   peak_kb          the program's peak resident memory
#   limit_window.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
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
  xdotool windowfocus --sync "$(xdotool getactivewindow)" 2>/dev/null || true
  ms="$("$bin/carbook_paint_probe" root "$key" 300 20000)" || probe_fail "$name: nothing painted after $key"
  echo "$name $ms"
}

keys() {
  xdotool key --clearmodifiers "$@"
  sleep 0.4
}

# The menu "Управление", item INDEX, opened up to its Enter.
menu_item() {
  xdotool windowfocus --sync "$main"
  keys F10
  local i
  for ((i = 0; i <= $1; i++)); do keys Down; done
}

session_start
work="$session_dir/work"
"$bin/carbook_limit_registry" "$work" || probe_fail "no registry made"
mkdir -p "$session_dir/config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$session_dir/config/gtk-3.0/settings.ini"
export XDG_CONFIG_HOME="$session_dir/config"

started=$(date +%s%N)
session_run "$work" env NO_AT_BRIDGE=1 "$bin/carbook"
main=""
for _ in $(seq 6000); do
  main="$(xdotool search --onlyvisible --name '^Carbook v 1.0$' 2>/dev/null | head -n1)" && [ -n "$main" ] && break
  kill -0 "$session_pid" 2>/dev/null || probe_fail "the program ended before its window showed"
  sleep 0.005
done
[ -n "$main" ] || probe_fail "no main window within 30 s"
echo "start $((($(date +%s%N) - started) / 1000000))"
sleep 1
xdotool windowfocus --sync "$main"

# The district combo has the focus.
measure district_open alt+Down
keys Home
measure station_refill Return
keys Tab
measure station_open alt+Down
keys Home
measure cars_shown Return

for item in 0:districts 1:stations 2:models; do
  menu_item "${item%%:*}"
  measure "${item#*:}_window" Return
  if [ "${item#*:}" = stations ]; then
    measure stations_district_open alt+Down
    keys Home
    measure stations_list Return
  fi
  keys Escape
  xdotool windowfocus --sync "$main"
done
echo "peak_kb $(awk '/^VmHWM:/ {print $2}' "/proc/$session_pid/status")"
