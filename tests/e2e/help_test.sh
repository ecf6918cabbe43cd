#!/usr/bin/env bash
# Help in the real program: F1 hands the built Help.chm to the desktop's
# viewer for .chm files, as one argument, in every window; without the
# file, or without a viewer, a box says so and the program goes on.
#   help_test.sh CARBOOK HELP_CHM CARBOOK_TOOL
set -euo pipefail
carbook="$1"
help_chm="$2"
tool="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
# A district, so that the stations list opens.
session_registry "$tool" Центр

# A desktop of the test's own: no application for any type, unless the
# case below registers the recording viewer.
desktop="$session_dir/desktop"
mkdir -p "$desktop/data/applications" "$desktop/config" "$desktop/dirs"
export XDG_DATA_HOME="$desktop/data" XDG_CONFIG_HOME="$desktop/config"
export XDG_DATA_DIRS="$desktop/dirs" XDG_CONFIG_DIRS="$desktop/dirs"
unset XDG_CURRENT_DESKTOP BROWSER
viewed="$session_dir/viewed"
calls="$session_dir/calls"
cat >"$desktop/viewer" <<VIEWER
#!/bin/sh
echo "\$1" >>"$calls"
for a in "\$@"; do printf '%s\n' "\$a"; done >"$viewed.tmp"
head -c 4 "\$1" >>"$viewed.tmp"
mv "$viewed.tmp" "$viewed"
VIEWER
chmod +x "$desktop/viewer"

register_viewer() {
  cat >"$desktop/data/applications/recording-viewer.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Recording viewer
Exec=$desktop/viewer %f
MimeType=application/vnd.ms-htmlhelp;
ENTRY
  printf '[Default Applications]\napplication/vnd.ms-htmlhelp=recording-viewer.desktop\n' \
    >"$desktop/config/mimeapps.list"
}

# F1 in the main window; waits for a box titled "Attention" with that text,
# then closes it with Enter.
expect_box() {
  local what="$1"
  session_keys "$main" F1
  session_window "Attention"
  session_keys "$session_window_id" Return
  session_wait 5 session_not_shown Attention || session_fail "the box for $what did not close"
}

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"

expect_box "a missing Help.chm"
cp "$help_chm" "$work/Help.chm"
expect_box "a missing viewer"
[ ! -e "$viewed" ] || session_fail "a viewer ran without being registered"

register_viewer
session_keys "$main" F1
session_wait 10 test -e "$viewed" || session_fail "F1 started no viewer"
# One argument, the help file of the working directory, a compiled help file.
[ "$(head -n1 "$viewed")" = "Help.chm" ] || [ "$(head -n1 "$viewed")" = "$work/Help.chm" ] ||
  session_fail "the viewer was given $(cat "$viewed")"
[ "$(sed -n 2p "$viewed")" = "ITSF" ] || session_fail "the viewer did not get a compiled help file"
[ "$(wc -l <"$viewed")" -eq 1 ] || session_fail "the viewer got more than one argument: $(cat "$viewed")"
if xdotool search --onlyvisible --name "^Attention\$" >/dev/null 2>&1; then
  session_fail "a box came up although the help opened"
fi

# F1 in each window the main window opens, as the operator opens it: each
# press starts the viewer once more, and the window stays open.
viewer_calls_above() { [ "$(wc -l <"$calls")" -gt "$1" ]; }
window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
help_in() {
  local title="$1" before
  session_window "$title"
  before="$(wc -l <"$calls")"
  session_keys "$session_window_id" F1
  session_until "F1 in \"$title\" started no viewer" viewer_calls_above "$before"
  window_gone "$title" && session_fail "F1 closed \"$title\""
  session_keys "$session_window_id" Escape
  session_until "Escape did not close \"$title\"" window_gone "$title"
}
session_keys "$main" F10 Down Return
help_in "Districts' list"
session_keys "$main" F10 Down Down Return
help_in "Stations' list"
session_keys "$main" F10 Down Down Down Return
help_in "Models' list"
session_click "push button" "Find car"
help_in "Search"
session_keys "$main" F10 Right Down Down Return
help_in "About Carbook"
[ "$(sort -u "$calls")" = "$(head -n1 "$calls")" ] || session_fail "the viewer was given other files: $(sort -u "$calls")"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "F1: a box without Help.chm, a box without a viewer, else the viewer gets Help.chm, in each of the six windows"
