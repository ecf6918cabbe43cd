#!/usr/bin/env bash
# A character Windows-1251 cannot hold is refused where it is typed or
# pasted: the field keeps what it had, and a tip below it names the
# character; the next key takes the tip away. A paste it can hold goes in.
#   refusal_test.sh CARBOOK CARBOOK_TOOL CLIPBOARD SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
clipboard="$3"
shots="$4"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"

tip="Символ «✓» не входит в кодировку Windows-1251"
tip_shown() { [ "$(session_atspi label-starting "Символ «")" = "$tip" ]; }
no_tip() { ! session_atspi label-starting "Символ «" >/dev/null; }
field_reads() { [ "$(session_atspi focused-text)" = "$1" ]; }

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"
session_click text Number
# xdotool types a character missing from the keyboard map through a key it
# remaps for the moment, which a busy program may read by the old map: the
# field is set again and the character typed again until the tip shows.
typed_refused=0
for _ in 1 2 3; do
  session_type A1
  xdotool type "✓"
  session_wait 3 tip_shown && typed_refused=1
  [ "$typed_refused" -eq 1 ] && break
done
[ "$typed_refused" -eq 1 ] || session_fail "no tip named the refused character"
field_reads A1 || session_fail "the number edit reads \"$(session_atspi focused-text)\""
session_shot "$shots/refusal.png"
xdotool type B
session_until "the next key left the tip" no_tip
session_until "the number edit does not read A1B" field_reads A1B

# paste TEXT: another program holds TEXT on the clipboard; Ctrl+V at the
# end of the field.
paste() {
  "$clipboard" --own "$1" >"$session_dir/owner" &
  owner=$!
  session_until "the clipboard was not taken" grep -q owned "$session_dir/owner"
  xdotool key End ctrl+v
}
paste "Ж9"
session_until "the paste of Ж9 left \"$(session_atspi focused-text)\"" field_reads A1BЖ9
session_stop "$owner"
paste "X✓Y"
session_until "no tip named the character refused in the paste" tip_shown
field_reads A1BЖ9 || session_fail "after the refused paste the edit reads \"$(session_atspi focused-text)\""
session_shot "$shots/refusal_paste.png"
session_stop "$owner"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the refused character was named in a tip; the field kept its text"
