# A private X server and wine prefix for one test. Sourced; the caller's
# environment names wine (CARBOOK_WINE) and the prefix made by
# wine_prefix.sh (CARBOOK_WINE_TEMPLATE).
#
#   session_start_display   a fresh Xvfb on a free display; a work folder
#   session_start           the same with a window manager (openbox), as
#                           users have, and a private copy of the prefix
#   session_run DIR PROGRAM starts a Windows PROGRAM (args follow) in DIR
#   session_window TITLE    waits for a window titled exactly TITLE; sets
#                           session_window_id
#   session_keys KEY...     types KEYs (xdotool names) into that window
#   session_shot FILE       a screenshot of the whole screen
#   session_wait_exit       waits for the program to end; sets session_status
#
# Everything started here is ended, and waited for, when the shell exits.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

session_fail() {
  echo "wine: $*" >&2
  [ -n "${session_log:-}" ] && [ -f "$session_log" ] && sed 's/^/program: /' "$session_log" >&2
  exit 1
}

# wineserver sits next to wine in Debian's layout.
wine_server() {
  local dir
  dir=$(dirname "$(readlink -f "$1")")
  for name in wineserver64 wineserver; do
    [ -x "$dir/$name" ] && { echo "$dir/$name"; return; }
  done
  command -v wineserver
}

session_cleanup() {
  local pid
  if [ -n "${session_pid:-}" ]; then
    kill "$session_pid" 2>/dev/null || true
    wait "$session_pid" 2>/dev/null || true
  fi
  if [ -n "${session_prefix:-}" ]; then
    WINEPREFIX=$session_prefix "$(wine_server "$CARBOOK_WINE")" -k 2>/dev/null || true
  fi
  for pid in ${session_wm:-} ${session_xvfb:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${session_dir:-}" ]; then rm -rf "$session_dir"; fi
}

session_start_display() {
  command -v Xvfb >/dev/null || session_fail "Xvfb is not installed (scripts/install-deps.sh installs it)"
  session_dir=$(mktemp -d)
  trap session_cleanup EXIT
  # -noreset: the server stays up when its last client goes, so the next
  # wine process finds it.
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
}

session_start() {
  [ -f "$CARBOOK_WINE_TEMPLATE/.ready" ] || session_fail "no wine prefix in $CARBOOK_WINE_TEMPLATE"
  session_start_display
  command -v openbox >/dev/null || session_fail "openbox is not installed (scripts/install-deps.sh installs it)"
  # No key bindings of its own, so keys such as Alt+Space reach the program
  # as they do on Windows.
  cat >"$session_dir/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/></openbox_config>
XML
  openbox --sm-disable --config-file "$session_dir/openbox.xml" >"$session_dir/openbox.log" 2>&1 &
  session_wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$session_wm" 2>/dev/null || session_fail "openbox did not start: $(cat "$session_dir/openbox.log")"
    sleep 0.1
  done
  # Links to the template's files, which wine only reads; the registry, which
  # it rewrites, is copied.
  session_prefix=$session_dir/prefix
  cp -al "$CARBOOK_WINE_TEMPLATE" "$session_prefix"
  local reg
  for reg in "$session_prefix"/*.reg; do cp --remove-destination "$CARBOOK_WINE_TEMPLATE/$(basename "$reg")" "$reg"; done
  export WINEPREFIX=$session_prefix
}

session_run() {
  local dir="$1"
  shift
  session_log="$session_dir/program.log"
  (cd "$dir" && exec "$CARBOOK_WINE" "$@") >"$session_log" 2>&1 &
  session_pid=$!
}

# wine may make a window's X window again while the window starts (its
# style or menu changing): the id counts once two looks agree.
session_window() {
  local title="$1" id="" seen=""
  session_window_title=$title
  for _ in $(seq 300); do
    id="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)" || id=""
    [ -n "$id" ] && [ "$id" = "$seen" ] && break
    seen=$id
    kill -0 "$session_pid" 2>/dev/null || session_fail "the program ended before showing \"$title\""
    sleep 0.1
  done
  [ -n "$id" ] && [ "$id" = "$seen" ] || session_fail "no window \"$title\""
  session_window_id="$id"
}

session_keys() {
  if ! xdotool windowactivate --sync "$session_window_id" 2>/dev/null; then
    session_window "$session_window_title"
    xdotool windowactivate --sync "$session_window_id" 2>/dev/null ||
      session_fail "cannot activate \"$session_window_title\""
  fi
  xdotool key --clearmodifiers "$@"
}

session_shot() {
  import -window root "$1" || session_fail "no screenshot $1"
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
