# Runs the real program on an X server of its own. Sourced by the end-to-end
# tests; every function fails the test (exit 1) when what it waits for does
# not come.
#
#   session_start            a fresh Xvfb on a free display; a work folder
#   session_run DIR PROGRAM  starts PROGRAM (args follow) in DIR on that display
#   session_window TITLE     waits for a window titled exactly TITLE; sets
#                            session_window_id
#   session_shot FILE        a screenshot of the whole screen
#   session_keys WINDOW KEY...  focuses WINDOW and types KEYs (xdotool names)
#   session_wait_exit        waits for the program to end; sets session_status
#
# They keep their state in the calling shell: call them directly, not in $(...).
#
# Everything started here ends with the shell (a trap on EXIT).

session_fail() {
  echo "e2e: $*" >&2
  [ -n "${session_log:-}" ] && [ -f "$session_log" ] && sed 's/^/program: /' "$session_log" >&2
  exit 1
}

session_cleanup() {
  if [ -n "${session_pid:-}" ]; then kill "$session_pid" 2>/dev/null || true; fi
  if [ -n "${session_xvfb:-}" ]; then kill "$session_xvfb" 2>/dev/null || true; fi
  if [ -n "${session_dir:-}" ]; then rm -rf "$session_dir"; fi
}

session_start() {
  local needed
  for needed in Xvfb xdotool import; do
    command -v "$needed" >/dev/null || session_fail "$needed is not installed (scripts/install-deps.sh installs it)"
  done
  session_dir="$(mktemp -d)"
  trap session_cleanup EXIT
  # Xvfb picks a free display and writes its number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$session_dir/display" 2>"$session_dir/xvfb.log" &
  session_xvfb=$!
  for _ in $(seq 100); do
    grep -q . "$session_dir/display" 2>/dev/null && break
    kill -0 "$session_xvfb" 2>/dev/null || session_fail "Xvfb did not start: $(cat "$session_dir/xvfb.log")"
    sleep 0.1
  done
  grep -q . "$session_dir/display" || session_fail "Xvfb gave no display"
  export DISPLAY=":$(head -n1 "$session_dir/display")"
}

session_run() {
  local dir="$1"
  shift
  session_log="$session_dir/program.log"
  (cd "$dir" && exec "$@") >"$session_log" 2>&1 &
  session_pid=$!
}

session_window() {
  local title="$1" id=""
  for _ in $(seq 150); do
    id="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)" && [ -n "$id" ] && break
    kill -0 "$session_pid" 2>/dev/null || session_fail "the program ended before showing \"$title\""
    sleep 0.1
  done
  [ -n "$id" ] || session_fail "no window \"$title\""
  # Let it paint before anyone looks.
  sleep 0.5
  session_window_id="$id"
}

session_shot() {
  import -window root "$1" || session_fail "no screenshot $1"
}

session_keys() {
  local window="$1"
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --clearmodifiers "$@"
}

session_wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$session_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$session_pid" 2>/dev/null && session_fail "the program is still running"
  session_status=0
  wait "$session_pid" || session_status=$?
  session_pid=""
}
