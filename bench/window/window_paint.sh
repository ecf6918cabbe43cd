#!/usr/bin/env bash
# The real program on the full registry, under Xvfb and openbox: chooses the
# 10,000-car station from the keyboard RUNS times, and prints two lines:
# "paint_ms MS", the median time from the key to the list painted, and
# "peak_kb KB", the program's peak resident memory.
#   window_paint.sh BIN_DIR [RUNS]
set -euo pipefail
bin="$(cd "$1" && pwd)"
runs="${2:-11}"
source "$(dirname "$0")/../../tests/e2e/xvfb_session.sh"

session_start
work="$session_dir/work"
"$bin/carbook_bench_registry" "$work"
# No blinking text cursor: it would draw on the window while the probe waits
# for it to stay unchanged.
mkdir -p "$session_dir/config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$session_dir/config/gtk-3.0/settings.ini"
export XDG_CONFIG_HOME="$session_dir/config"
session_run "$work" env NO_AT_BRIDGE=1 "$bin/carbook"
session_window "Carbook v 1.0"

# The district combo has the focus; district 0 and its stations 0 (10,000
# cars) and 1 (56 cars) come first in their sorted lists. Each run goes to
# station 1 and then, measured, back to station 0. The program handles keys
# in order, so a list that opens has seen every key before it.
opened() {
  session_keys "$session_window_id" alt+Down
  session_until "alt+Down opened no list" session_menu_open
}
chose() {
  session_keys "$session_window_id" "$@"
  session_until "the list stayed open after $*" session_menu_closed
}
opened
chose Return Tab
times=()
for _ in $(seq "$runs"); do
  opened
  chose Down Return
  opened
  session_keys "$session_window_id" Up
  # 50,000 pixels: the car list's rows, not the combo's focus animation.
  times+=("$("$bin/carbook_paint_probe" "$session_window_id" Return 500 50000)")
done
peak="$(awk '/^VmHWM:/ {print $2}' "/proc/$session_pid/status")"
median="$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')"
echo "paint_ms $median"
echo "peak_kb $peak"
