#!/usr/bin/env bash
# The real program on the full registry, under Xvfb and openbox, driven from
# the keyboard: the three steps an operator makes all day, each RUNS times.
# Prints one line per figure, "NAME MILLISECONDS", the median of the runs:
#   choose_ms  Enter on the 10,000-car station to its list painted
#   add_ms     the key on "Add into base" to the list painted with the car
#   search_ms  the key on the search window's "Search" to its result painted
#              (by number at that station: the first car added, found among
#              the station's cars by its whole number)
# With no REGISTRY the program works on a folder made here by
# add_room_registry.sh; with one (a server's URI, already holding what that
# script makes) it works on that, and the adds stay there. RUNS is at most
# 55, the room for adds. A step that shows nothing, or a message box after an
# add, ends the run: the step goes to the standard error, and the status is 1.
#   office_window.sh BIN_DIR RUNS [REGISTRY]
set -euo pipefail
bin="$(cd "$1" && pwd)"
runs="$2"
registry="${3:-}"
source "$(dirname "$0")/../../tests/e2e/xvfb_session.sh"

probe_fail() {
  echo "office_window: $*" >&2
  [ -f "${session_log:-}" ] && sed 's/^/program: /' "$session_log" >&2
  exit 1
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# Every car of the registry, counted through the tool.
car_count() {
  local where="${registry:-$work/datas}"
  "$bin/carbook-tool" export "$where" --format csv | awk 'END {print NR}'
}

session_start
work="$session_dir/work"
mkdir -p "$work"
if [ -z "$registry" ]; then
  "$(dirname "$0")/add_room_registry.sh" "$bin" "$work"
  program=("$bin/carbook")
else
  program=("$bin/carbook" --registry "$registry")
fi
cars_before="$(car_count)" || probe_fail "the registry's cars could not be counted"
# No blinking text cursor and no animations: they would draw on the window
# while the probe waits for it to stay unchanged.
mkdir -p "$session_dir/config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n' >"$session_dir/config/gtk-3.0/settings.ini"
export XDG_CONFIG_HOME="$session_dir/config"
session_run "$work" env NO_AT_BRIDGE=1 "${program[@]}"
session_window "Carbook v 1.0"
main="$session_window_id"

# Only the main window shows: no box, no other window of the program.
alone() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$session_pid" --name . 2>/dev/null); do
    [ "$w" = "$main" ] || return 1
  done
}

opened() {
  session_keys "$main" alt+Down
  session_until "alt+Down opened no list" session_menu_open
}
chose() {
  session_keys "$main" "$@"
  session_until "the list stayed open after $*" session_menu_closed
}

# Choosing: the district combo has the focus; district 0 and its stations 0
# (10,000 cars) and 1 (56 cars) come first in their sorted lists. Each run
# goes to station 1 and then, measured, back to station 0. 50,000 pixels:
# the car list's rows, not the combo's focus animation.
opened
chose Return Tab
times=()
for _ in $(seq "$runs"); do
  opened
  chose Down Return
  opened
  session_keys "$main" Up
  times+=("$("$bin/carbook_paint_probe" "$main" Return 500 50000)") || probe_fail "choosing the station painted nothing"
done
echo "choose_ms $(printf '%s\n' "${times[@]}" | median)"

# Adding at station 0: the model combo is six Tab stops after the station
# combo; from it, "Add into base" is three back, the number five back.
session_keys "$main" Tab Tab Tab Tab Tab Tab
opened
chose Return
# The combo takes the focus back a moment after its list closes.
sleep 0.3
session_keys "$main" shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
sleep 0.3
# A number no earlier run on the same registry has taken.
serial="$(date +%s)"
times=()
for i in $(seq "$runs"); do
  xdotool type --delay 20 "B$serial-$i"
  xdotool key Tab
  xdotool type --delay 20 "Office bench"
  xdotool key Tab
  sleep 0.3
  times+=("$("$bin/carbook_paint_probe" "$main" space 500 50000)") || probe_fail "add $i painted nothing"
  alone || probe_fail "a window or a box stood over the main window after add $i"
  # The car list has the focus now, the last Tab stop: three on is the number.
  session_keys "$main" Tab Tab Tab
  sleep 0.3
done
cars_after="$(car_count)" || probe_fail "the registry's cars could not be counted after the adds"
[ "$cars_after" -eq $((cars_before + runs)) ] ||
  probe_fail "the registry holds $((cars_after - cars_before)) more cars after $runs adds"
echo "add_ms $(printf '%s\n' "${times[@]}" | median)"

# Searching: from the number, "Find car" is six Tab stops on, the one after
# the model combo. The search window opens on OK; the number is the next
# Tab stop, "Search" the one after it while the kind is "By number".
session_keys "$main" Tab Tab Tab Tab Tab Tab
sleep 0.3
xdotool key space
session_until "no search window" session_shown Search
search="$session_window_id"
session_keys "$search" Tab
xdotool type --delay 20 "B$serial-1"
xdotool key Tab
sleep 0.3
times=()
for _ in $(seq "$runs"); do
  times+=("$("$bin/carbook_paint_probe" root space 300 20000)") || probe_fail "the search painted nothing"
done
echo "search_ms $(printf '%s\n' "${times[@]}" | median)"
xdotool key Escape
session_gone Search
