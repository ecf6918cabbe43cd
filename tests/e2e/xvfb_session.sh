# Runs the real program on an X server of its own, with a window manager
# (openbox) and a session bus of its own, so screen readers' interface
# (AT-SPI) can be asked what the windows show. Sourced by the end-to-end
# tests; every function fails the test (exit 1) when what it waits for does
# not come.
#
#   session_start            a fresh Xvfb on a free display, openbox on it;
#                            a work folder
#   session_registry TOOL    $work/datas with the four tables empty, made
#                            by TOOL (carbook-tool); sets work
#   session_add TABLE FIELD=VALUE...  adds a record to $work/datas/TABLE.bas
#   session_run DIR PROGRAM  starts PROGRAM (args follow) in DIR on that display
#   session_window TITLE     waits for a window titled exactly TITLE; sets
#                            session_window_id
#   session_shot FILE        a screenshot of the whole screen
#   session_keys WINDOW KEY...  focuses WINDOW and types KEYs (xdotool names)
#   session_wait_exit        waits for the program to end; sets session_status
#   session_until WHAT CMD...   waits for CMD to succeed; fails with WHAT
#   session_atspi QUESTION...   asks the windows through AT-SPI (atspi.py)
#   session_pointer X Y      moves the pointer to X,Y on the screen
#   session_click ROLE NAME  clicks the middle of a control AT-SPI shows
#   session_click_entry NAME clicks an entry of the open drop-down list
#   session_click_cell ROW COLUMN [XDOTOOL_KEYS]  clicks a cell of the list
#                            view, holding the keys (shift, ctrl) if given
#   session_type TEXT        types TEXT over what the focused field holds
#   session_menu_open        whether a menu (or a combo's list) is open
#   session_menu_closed      whether none is
#   session_choose WHAT [INDEX]  opens the focused combo's list (Alt+Down),
#                            goes to entry INDEX when given, takes it (Enter)
#                            and waits for the list to close
#   session_popup_shown TYPES   whether a popup of these window types shows
#
# They keep their state in the calling shell: call them directly, not in $(...).
#
# Everything started here ends with the shell (a trap on EXIT).

# The whole test runs inside a session bus of its own.
if [ -z "${E2E_SESSION_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || {
    echo "e2e: dbus-run-session is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
  }
  # A runtime folder of its own too: the screen readers' bus lives there,
  # and tests running side by side must not share one.
  E2E_RUNTIME_DIR="$(mktemp -d)"
  export E2E_RUNTIME_DIR XDG_RUNTIME_DIR="$E2E_RUNTIME_DIR"
  E2E_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

session_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

session_fail() {
  echo "e2e: $*" >&2
  [ -n "${session_log:-}" ] && [ -f "$session_log" ] && sed 's/^/program: /' "$session_log" >&2
  exit 1
}

# Each process is waited for after its kill, so the next session's server
# starts on a display this one has let go.
session_stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  # A server that does not end within five seconds of TERM is killed, so
  # the test's end never waits on it.
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

session_cleanup() {
  session_stop "${session_pid:-}"
  session_stop "${session_wm:-}"
  session_stop "${session_xvfb:-}"
  if [ -n "${session_dir:-}" ]; then rm -rf "$session_dir"; fi
  if [ -n "${E2E_RUNTIME_DIR:-}" ]; then rm -rf "$E2E_RUNTIME_DIR"; fi
}

session_start() {
  local needed
  for needed in Xvfb xdotool import openbox xprop; do
    command -v "$needed" >/dev/null || session_fail "$needed is not installed (scripts/install-deps.sh installs it)"
  done
  session_dir="$(mktemp -d)"
  trap session_cleanup EXIT
  # Xvfb picks a free display and writes its number once it accepts clients;
  # -noreset keeps it from restarting whenever its last client leaves.
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$session_dir/display" \
    >"$session_dir/xvfb.log" 2>&1 &
  session_xvfb=$!
  for _ in $(seq 100); do
    grep -q . "$session_dir/display" 2>/dev/null && break
    kill -0 "$session_xvfb" 2>/dev/null || session_fail "Xvfb did not start: $(cat "$session_dir/xvfb.log")"
    sleep 0.1
  done
  grep -q . "$session_dir/display" || session_fail "Xvfb gave no display"
  export DISPLAY=":$(head -n1 "$session_dir/display")"
  openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
  session_wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$session_wm" 2>/dev/null || session_fail "openbox did not start: $(cat "$session_dir/openbox.log")"
    sleep 0.1
  done
  session_fail "openbox did not take the screen"
}

session_registry() {
  session_tool="$1"
  work="$session_dir/work"
  mkdir -p "$work/datas"
  "$session_tool" create-registry "$work/datas" >/dev/null || session_fail "no registry made in $work/datas"
}

session_add() {
  local table="$1"
  shift
  "$session_tool" append "$work/datas/$table.bas" "$@" >/dev/null || session_fail "no record added to $table.bas: $*"
}

session_run() {
  local dir="$1"
  shift
  session_log="$session_dir/program.log"
  # The toolkit talks to screen readers only when nothing turned it off.
  (cd "$dir" && exec env -u NO_AT_BRIDGE "$@") >"$session_log" 2>&1 &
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

session_until() {
  local what="$1"
  shift
  for _ in $(seq 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  session_fail "$what"
}

session_atspi() {
  /usr/bin/python3 "$session_here/atspi.py" "$@"
}

# xdotool's own --sync waits for the pointer to move, and so stalls for
# seconds when it is there already.
session_pointer() {
  xdotool mousemove "$1" "$2"
  session_until "the pointer did not get to $1,$2" session_pointer_at "$1" "$2"
}
session_pointer_at() {
  [ "$(xdotool getmouselocation --shell 2>/dev/null | head -n2 | tr '\n' ' ')" = "X=$1 Y=$2 " ]
}

# The program joins the screen readers' bus a moment after its window shows.
session_click() {
  session_click_middle "no $1 \"$2\" on screen" extents "$1" "$2"
}

session_click_entry() {
  session_click_middle "no entry \"$1\" in an open list" popup-extents "$1"
}

# session_click_middle WHAT QUESTION...: clicks the middle of what the
# question's extents answer; fails with WHAT when none come.
session_click_middle() {
  local what="$1" at=""
  shift
  for _ in $(seq 100); do
    at="$(session_atspi "$@" 2>/dev/null)" && break
    sleep 0.1
  done
  [ -n "$at" ] || session_fail "$what"
  local x y w h
  read -r x y w h <<<"$at"
  session_pointer $((x + w / 2)) $((y + h / 2))
  xdotool click 1
}

session_click_cell() {
  local at="" x y w h
  for _ in $(seq 100); do
    at="$(session_atspi cell "$1" "$2" 2>/dev/null)" && break
    sleep 0.1
  done
  [ -n "$at" ] || session_fail "no cell $1, $2 on screen"
  read -r x y w h <<<"$at"
  session_pointer $((x + w / 2)) $((y + h / 2))
  if [ -n "${3:-}" ]; then
    xdotool keydown "$3" click 1 keyup "$3"
  else
    xdotool click 1
  fi
}

# A window of its own named after the program, of a type: an open menu
# (MENU, COMBO) or a tooltip (TOOLTIP).
session_popup_shown() {
  local w
  for w in $(xdotool search --onlyvisible --name '^carbook$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q -E "_NET_WM_WINDOW_TYPE_[A-Z_]*($1)" && return 0
  done
  return 1
}

session_menu_open() {
  session_popup_shown "MENU|COMBO"
}

session_menu_closed() { ! session_menu_open; }

session_choose() {
  xdotool key alt+Down
  session_until "the list of $1 did not open" session_menu_open
  if [ $# -gt 1 ]; then
    xdotool key Home
    local i
    for ((i = 0; i < $2; i++)); do xdotool key Down; done
  fi
  xdotool key Return
  session_until "the list of $1 did not close" session_menu_closed
}

# xdotool types a character missing from the keyboard map by remapping a
# key, and a program busy with something else can read that key by the old
# map: the field is read back, and typed again until it holds the text.
session_type() {
  local got=""
  for _ in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 40 "$1"
    for _ in $(seq 30); do
      got="$(session_atspi focused-text 2>/dev/null)" || true
      [ "$got" = "$1" ] && return 0
      sleep 0.1
    done
  done
  session_fail "the field reads \"$got\" after typing \"$1\""
}
