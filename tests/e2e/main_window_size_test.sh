#!/usr/bin/env bash
# The main window can be resized and maximised: the car list's right and
# bottom edges follow the window, the status line below it moves down with
# the bottom edge, every other control stays where the template puts it,
# and the window gets no smaller than the template.
#   main_window_size_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"

# extents ROLE NAME: sets x y w h, x and y from the window's corner.
extents() {
  session_wait 10 session_atspi extents "$1" "$2" || session_fail "no $1 \"$2\" on screen"
  read -r x y w h < <(session_atspi extents "$1" "$2")
  client_size
  x=$((x - ox)) y=$((y - oy))
}
client_size() {
  local info
  info="$(xwininfo -id "$main")"
  cw=$(awk '/Width:/ { print $2 }' <<<"$info")
  ch=$(awk '/Height:/ { print $2 }' <<<"$info")
  ox=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  oy=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
}
near() { local d=$(($1 - $2)); [ "${d#-}" -le 2 ]; }
list_width_is() {
  extents "scroll pane" ""
  near "$w" "$1"
}

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"
xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE_HORZ ||
  session_fail "the window manager may not maximise the window"
client_size
w0=$cw h0=$ch
extents "scroll pane" ""
lx=$x ly=$y lw=$w lh=$h
extents text ""
sx=$x sy=$y
extents "push button" "Find car"
bx=$x by=$y bw=$w
extents text Number
nx=$x ny=$y nh=$h

# Into the screen's corner, so all of it shows in the picture.
xdotool windowmove --sync "$main" 0 0 || xdotool windowmove "$main" 0 0
xdotool windowsize "$main" $((w0 + 200)) $((h0 + 150))
session_until "the car list did not grow with the window" list_width_is $((lw + 200))
client_size
dw=$((cw - w0)) dh=$((ch - h0))
extents "scroll pane" ""
near "$x" "$lx" && near "$y" "$ly" || session_fail "the car list moved to $x,$y from $lx,$ly"
near "$w" $((lw + dw)) && near "$h" $((lh + dh)) ||
  session_fail "the car list is ${w}x$h, not $((lw + dw))x$((lh + dh)), in a window $dw px wider and $dh px taller"
extents text ""
near "$x" "$sx" && near "$y" $((sy + dh)) || session_fail "the status line is at $x,$y, not $sx,$((sy + dh))"
extents "push button" "Find car"
near "$x" "$bx" && near "$y" "$by" && near "$w" "$bw" || session_fail "Find car moved to $x,$y (${w} px wide)"
extents text Number
near "$x" "$nx" && near "$y" "$ny" && near "$h" "$nh" || session_fail "the number edit moved to $x,$y ($h px high)"
session_shot "$shots/main_window_large.png"

# A double click on the title bar maximises it (the window manager's
# binding); the car list takes the whole of the new room.
maximised() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
client_size
session_pointer $((ox + cw / 2)) $((oy - 8))
xdotool click --repeat 2 --delay 80 1
session_until "a double click on the title bar did not maximise the window" maximised
session_until "the maximised window does not span the screen" bash -c \
  "[ \$(xwininfo -id $main | awk '/Width:/ { print \$2 }') -ge 1000 ]"
# The list follows the window once the program has handled its new size.
list_follows_window() {
  list_width_is $((lw + cw - w0))
}
session_until "the car list did not follow the maximised window" list_follows_window
client_size
dw=$((cw - w0)) dh=$((ch - h0))
extents "scroll pane" ""
near "$w" $((lw + dw)) && near "$h" $((lh + dh)) ||
  session_fail "maximised, the car list is ${w}x$h, not $((lw + dw))x$((lh + dh))"
extents text ""
near "$y" $((sy + dh)) || session_fail "maximised, the status line is at $y, not $((sy + dh))"
session_shot "$shots/main_window_maximised.png"
client_size
session_pointer $((ox + cw / 2)) $((oy - 8))
xdotool click --repeat 2 --delay 80 1
session_until "a second double click left the window maximised" bash -c "! xprop -id $main _NET_WM_STATE | grep -q MAXIMIZED_HORZ"

# Smaller than the template it does not get.
xdotool windowsize "$main" 200 150
session_until "the car list did not shrink back" list_width_is "$lw"
client_size
[ "$cw" -ge "$w0" ] && [ "$ch" -ge "$h0" ] || session_fail "the window shrank to ${cw}x$ch, below ${w0}x$h0"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the car list followed the window; the rest kept its place; no smaller than the template"
