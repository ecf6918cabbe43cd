# Runs the real program on an X server of its own, with a window manager
# (openbox) and a session bus of its own, so screen readers' interface
# (AT-SPI) can be asked what the windows show. Sourced by the end-to-end
# tests; every function fails the test (exit 1) when what it waits for does
# not come.
#
#   session_start [WxHxD]    a fresh Xvfb on a free display (1024x768x24
#                            unless given), openbox on it; a work folder
#   session_registry TOOL [DISTRICT [STATION [MODEL]]]
#                            $work/datas with the four tables made by TOOL
#                            (carbook-tool); sets work. Empty, or with the
#                            district DISTRICT (id 0), its station STATION
#                            and the model MODEL, as far as they are given
#   session_add TABLE FIELD=VALUE...  adds a record to $work/datas/TABLE.bas
#   session_table_reads TABLE CSV  waits for $work/datas/TABLE to hold
#                            exactly the records CSV (carbook-tool dump's CSV)
#   session_run DIR PROGRAM  starts PROGRAM (args follow) in DIR on that display
#   session_window TITLE     waits for a window titled exactly TITLE; sets
#                            session_window_id
#   session_shot FILE        a screenshot of the whole screen
#   session_keys WINDOW KEY...  focuses WINDOW and types KEYs (xdotool names)
#   session_wait_exit        waits for the program to end; sets session_status
#   session_until WHAT CMD...   waits for CMD to succeed; fails with WHAT
#   session_wait SECONDS CMD... whether CMD succeeds within SECONDS
#   session_settled          waits for the program to answer the screen
#                            readers' bus (or to end): it has handled what
#                            came before; at once when its bridge is off
#   session_gone TITLE       waits until no window titled TITLE shows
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
#   session_focused_is ROLE_NAME  whether the focused control is that one
#                            ("text District")
#   session_open_station PROGRAM [DISTRICT [STATION]]  runs PROGRAM in $work,
#                            waits for the main window (sets main) and its
#                            focused district combo, and chooses the
#                            district and then the station at these entries
#                            (the first when not given)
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
source "$session_here/x_server.sh"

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
  session_wait 5 session_process_gone "$1" || kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
session_process_gone() { ! kill -0 "$1" 2>/dev/null; }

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
  session_start_display "$@"
  session_start_wm
}

session_registry() {
  session_tool="$1"
  work="$session_dir/work"
  mkdir -p "$work/datas"
  "$session_tool" create-registry "$work/datas" >/dev/null || session_fail "no registry made in $work/datas"
  [ -z "${2:-}" ] || session_add districts district="$2"
  [ -z "${3:-}" ] || session_add stations station="$3" sid=0
  [ -z "${4:-}" ] || session_add models model="$4"
}

session_table_csv() {
  "$session_tool" dump "$work/datas/$1" --format csv 2>&1 | tr -d '\r'
}
session_table_is() { [ "$(session_table_csv "$1")" = "$2" ]; }
session_table_reads() {
  session_wait 5 session_table_is "$1" "$2" && return 0
  session_fail "$1 holds
$(session_table_csv "$1")
where it should hold
$2"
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

session_shown() {
  session_window_id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)" &&
    [ -n "$session_window_id" ] && return 0
  kill -0 "$session_pid" 2>/dev/null || session_ended=1
  return 1
}

session_window() {
  local title="$1"
  session_ended=0
  if ! session_wait 15 session_shown "$title"; then
    [ "$session_ended" -eq 0 ] || session_fail "the program ended before showing \"$title\""
    session_fail "no window \"$title\""
  fi
  # Mapped, and what the program had to do for it done, before anyone looks.
  session_until "\"$title\" is not viewable" bash -c "xwininfo -id $session_window_id | grep -q IsViewable"
  session_settled
}

# A program that has ended has handled everything too. One started with
# the screen readers' bridge off (NO_AT_BRIDGE=1, as the benchmarks start
# it, to leave its cost out) cannot be asked: only its windows are waited for.
session_settled() {
  session_bridge_off && return 0
  session_until "the program does not answer on the screen readers' bus" session_answers
}
session_bridge_off() {
  tr '\0' '\n' <"/proc/$session_pid/environ" 2>/dev/null | grep -q '^NO_AT_BRIDGE=[^0]'
}
session_answers() {
  session_ended_now || ATSPI_WINDOW="" /usr/bin/python3 "$session_here/atspi.py" focused
}

session_gone() {
  session_until "\"$1\" did not close" session_not_shown "$1"
}
session_not_shown() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

session_keys() {
  local window="$1"
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --clearmodifiers "$@"
}

session_until() {
  local what="$1"
  shift
  session_wait 10 "$@" || session_fail "$what"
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
# question's extents answer; fails with WHAT when none come within 10 s.
session_click_middle() {
  local what="$1"
  shift
  session_wait 10 session_atspi "$@" || session_fail "$what"
  local x y w h
  read -r x y w h < <(session_atspi "$@")
  session_pointer $((x + w / 2)) $((y + h / 2))
  xdotool click 1
}

session_click_cell() {
  local x y w h
  session_wait 10 session_atspi cell "$1" "$2" || session_fail "no cell $1, $2 on screen"
  read -r x y w h < <(session_atspi cell "$1" "$2")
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
session_field_reads() { [ "$(session_atspi focused-text 2>/dev/null)" = "$1" ]; }
session_type() {
  for _ in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 40 "$1"
    session_wait 3 session_field_reads "$1" && return 0
  done
  session_fail "the field reads \"$(session_atspi focused-text 2>/dev/null)\" after typing \"$1\""
}

session_focused_is() { [ "$(session_atspi focused)" = "$1" ]; }

session_open_station() {
  session_run "$work" "$1"
  session_window "Carbook v 1.0"
  main="$session_window_id"
  xdotool windowfocus --sync "$main"
  session_until "the district combo has no focus" session_focused_is "text District"
  # Unquoted: without an index, no word at all.
  session_choose districts ${2:-}
  xdotool key Tab
  session_choose stations ${3:-}
}
