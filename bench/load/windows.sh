#!/usr/bin/env bash
# Two real windows on the registry at URI for SECONDS, under an Xvfb and
# openbox of their own: each chooses another district and station from the
# keyboard every second, as an operator at a desk does. Fails unless both
# show their main window and are still running at the end; prints the
# rounds of keys they were given. Everything it starts ends with it.
#   windows.sh BIN_DIR URI SECONDS
set -euo pipefail
bin="$1" uri="$2" seconds="$3"
source "$(dirname "$0")/../../tests/e2e/x_server.sh"

session_fail() { echo "windows: $*" >&2; exit 1; }
programs=()
session_cleanup() {
  local pid
  for pid in "${programs[@]}" "${session_wm:-}" "${session_xvfb:-}"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    session_wait 5 bash -c "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -z "${session_dir:-}" ] || rm -rf "$session_dir"
}
trap 'exit 143' TERM INT

session_start_display
session_start_wm
export XDG_RUNTIME_DIR="$session_dir/runtime" XDG_CONFIG_HOME="$session_dir/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
for n in 1 2; do
  mkdir -p "$session_dir/w$n"
  (cd "$session_dir/w$n" && exec env NO_AT_BRIDGE=1 "$bin/carbook" --registry "$uri") \
    >"$session_dir/w$n.log" 2>&1 &
  programs+=("$!")
done
window_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Carbook v 1\.0$' 2>/dev/null | head -n1; }
windows=()
for pid in "${programs[@]}"; do
  session_wait 20 bash -c "xdotool search --all --onlyvisible --pid $pid --name '^Carbook v 1\\.0\$'" ||
    session_fail "no main window of process $pid: $(cat "$session_dir"/w*.log)"
  windows+=("$(window_of "$pid")")
done

# The district combo has the focus: the next district, Tab to the station
# combo, its next station, and back.
rounds=0
end=$((SECONDS + seconds))
next=${EPOCHREALTIME/./}
while [ "$SECONDS" -lt "$end" ]; do
  for w in "${windows[@]}"; do
    xdotool windowfocus "$w" 2>/dev/null || true
    xdotool key --clearmodifiers alt+Down Down Return Tab alt+Down Down Return shift+Tab 2>/dev/null || true
  done
  rounds=$((rounds + 1))
  # The next round a second after this one began.
  next=$((next + 1000000))
  wait_us=$((next - ${EPOCHREALTIME/./}))
  [ "$wait_us" -le 0 ] || sleep "$((wait_us / 1000000)).$(printf '%06d' $((wait_us % 1000000)))"
done
# A box over a main window (a read that failed) would have stopped it.
for i in 0 1; do
  kill -0 "${programs[$i]}" 2>/dev/null ||
    session_fail "window $((i + 1)) ended during the run: $(cat "$session_dir/w$((i + 1)).log")"
  for w in $(xdotool search --all --onlyvisible --pid "${programs[$i]}" --name . 2>/dev/null); do
    title="$(xdotool getwindowname "$w" 2>/dev/null || true)"
    [ "$title" = "Carbook v 1.0" ] || session_fail "program $((i + 1)) shows \"$title\" over its main window"
  done
done
echo "both alive after $rounds rounds of keys each"
