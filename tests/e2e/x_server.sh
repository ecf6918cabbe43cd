# An X server and a window manager of the test's own, waiting for a
# condition with a time limit, and what else both kinds of session do alike.
# Sourced by xvfb_session.sh and wine_session.sh, which give session_fail and
# session_cleanup, and start the program as session_pid.
#
#   session_wait SECONDS CMD...   runs CMD until it succeeds, for at most
#                                 SECONDS; its status is whether it did
#   session_start_display [WxHxD] a fresh Xvfb on a free display (a screen
#                                 of 1024x768x24 unless given), DISPLAY set
#                                 to it; a work folder (session_dir); the
#                                 shell's EXIT runs session_cleanup
#   session_start_wm [CONFIG]     openbox on that display (with the
#                                 configuration file CONFIG), once it has
#                                 taken the screen
#   session_shot FILE             a screenshot of the whole screen
#   session_wait_exit             waits for the program to end; sets
#                                 session_status
#
# The servers' processes are kept in session_xvfb and session_wm.

session_wait() {
  local limit="$1" end
  shift
  end=$((SECONDS + limit))
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

session_display_ready() {
  grep -q . "$session_dir/display" 2>/dev/null && return 0
  kill -0 "$session_xvfb" 2>/dev/null || session_fail "Xvfb did not start: $(cat "$session_dir/xvfb.log")"
  return 1
}

session_start_display() {
  command -v Xvfb >/dev/null || session_fail "Xvfb is not installed (scripts/install-deps.sh installs it)"
  session_dir="$(mktemp -d)"
  trap session_cleanup EXIT
  # Xvfb picks a free display and writes its number once it accepts clients;
  # -noreset keeps it from restarting whenever its last client leaves.
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$session_dir/display" \
    >"$session_dir/xvfb.log" 2>&1 &
  session_xvfb=$!
  # session_display_ready fails the test itself when Xvfb ends; it runs in
  # this shell, not through session_wait's output redirection alone.
  local end=$((SECONDS + 10))
  until session_display_ready; do
    [ "$SECONDS" -lt "$end" ] || session_fail "Xvfb gave no display"
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$session_dir/display")"
}

session_wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
  kill -0 "$session_wm" 2>/dev/null || session_fail "openbox did not start: $(cat "$session_dir/openbox.log")"
  return 1
}

session_start_wm() {
  command -v openbox >/dev/null || session_fail "openbox is not installed (scripts/install-deps.sh installs it)"
  if [ $# -gt 0 ]; then
    openbox --sm-disable --config-file "$1" >"$session_dir/openbox.log" 2>&1 &
  else
    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
  fi
  session_wm=$!
  local end=$((SECONDS + 10))
  until session_wm_ready; do
    [ "$SECONDS" -lt "$end" ] || session_fail "openbox did not take the screen"
    sleep 0.05
  done
}

session_shot() {
  import -window root "$1" || session_fail "no screenshot $1"
}

session_ended_now() { ! kill -0 "$session_pid" 2>/dev/null; }
session_wait_exit() {
  session_wait 10 session_ended_now || session_fail "the program is still running"
  session_status=0
  wait "$session_pid" || session_status=$?
  session_pid=""
}
