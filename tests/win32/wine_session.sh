# A private X server and wine prefix for one test. Sourced; the caller's
# environment names wine (CARBOOK_WINE) and the prefix made by
# wine_prefix.sh (CARBOOK_WINE_TEMPLATE).
#
#   session_start_display   a fresh Xvfb on a free display; a work folder
#                           (x_server.sh, shared with the end-to-end tests)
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

source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../e2e/x_server.sh"

export WINEDEBUG=-all
# No prompts to download Mono or Gecko; and no menu builder, which would
# copy the prefix's Start menu into this machine's own desktop menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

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

session_start() {
  [ -f "$CARBOOK_WINE_TEMPLATE/.ready" ] || session_fail "no wine prefix in $CARBOOK_WINE_TEMPLATE"
  session_start_display
  # No key bindings of its own, so keys such as Alt+Space reach the program
  # as they do on Windows.
  cat >"$session_dir/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/></openbox_config>
XML
  session_start_wm "$session_dir/openbox.xml"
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
  local title="$1"
  session_window_title=$title
  session_window_seen=""
  session_ended=0
  if ! session_wait 30 session_window_steady "$title"; then
    [ "$session_ended" -eq 0 ] || session_fail "the program ended before showing \"$title\""
    session_fail "no window \"$title\""
  fi
}
session_window_steady() {
  local id
  id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)" || id=""
  if [ -n "$id" ] && [ "$id" = "$session_window_seen" ]; then
    session_window_id=$id
    return 0
  fi
  session_window_seen=$id
  kill -0 "$session_pid" 2>/dev/null || session_ended=1
  return 1
}

session_keys() {
  if ! xdotool windowactivate --sync "$session_window_id" 2>/dev/null; then
    session_window "$session_window_title"
    xdotool windowactivate --sync "$session_window_id" 2>/dev/null ||
      session_fail "cannot activate \"$session_window_title\""
  fi
  xdotool key --clearmodifiers "$@"
}

