#!/usr/bin/env bash
# A character Windows-1251 cannot hold is refused where it is typed or
# pasted: the bell sounds, the field keeps what it had, and a tip below it
# names the character; the next key takes the tip away. A paste it can
# hold goes in. A paste longer than the field takes goes in as far as it
# fits, with the bell and a tip telling how many characters the field
# holds; so does a key in a full field.
#   refusal_test.sh CARBOOK CARBOOK_TOOL CLIPBOARD BELL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
clipboard="$3"
bell="$4"
shots="$5"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"
session_add districts district=Центр

# Every bell rung on the display is a line of $session_dir/bells.
"$bell" >"$session_dir/bells" &
listener=$!
session_until "nobody listens for the bell" grep -q listening "$session_dir/bells"
bells() { grep -c '^bell$' "$session_dir/bells" || true; }
rung_since() { [ "$(bells)" -gt "$1" ]; }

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
before=$(bells)
typed_refused=0
for _ in 1 2 3; do
  session_type A1
  xdotool type "✓"
  session_wait 3 tip_shown && typed_refused=1
  [ "$typed_refused" -eq 1 ] && break
done
[ "$typed_refused" -eq 1 ] || session_fail "no tip named the refused character"
field_reads A1 || session_fail "the number edit reads \"$(session_atspi focused-text)\""
session_until "no bell rang for the refused character" rung_since "$before"
session_shot "$shots/refusal.png"
xdotool type B
session_until "the next key left the tip" no_tip
session_until "the number edit does not read A1B" field_reads A1B

# paste TEXT [WHERE]: another program holds TEXT on the clipboard; Ctrl+V
# at the end of the field, or after the key WHERE (Home: at its start).
paste() {
  "$clipboard" --own "$1" >"$session_dir/owner" &
  owner=$!
  session_until "the clipboard was not taken" grep -q owned "$session_dir/owner"
  xdotool key "${2:-End}" ctrl+v
}
paste "Ж9"
session_until "the paste of Ж9 left \"$(session_atspi focused-text)\"" field_reads A1BЖ9
session_stop "$owner"
before=$(bells)
paste "X✓Y"
session_until "no tip named the character refused in the paste" tip_shown
field_reads A1BЖ9 || session_fail "after the refused paste the edit reads \"$(session_atspi focused-text)\""
session_until "no bell rang for the refused paste" rung_since "$before"
session_shot "$shots/refusal_paste.png"
session_stop "$owner"

# The station's name holds 50 characters: of a paste of 60, the first 50.
xdotool key F10
session_until "F10 opened no menu" session_menu_open
xdotool key Down Down Return
session_window "Stations' list"
stations="$session_window_id"
export ATSPI_WINDOW="Stations' list"
length_tip="Поле вмещает не больше 50 символов"
length_tip_shown() { [ "$(ATSPI_WINDOW= session_atspi label-starting "Поле вмещает")" = "$length_tip" ]; }
sixty="Стоянка у вокзала на площади Ленина, въезд со двора, 60 мест"
[ ${#sixty} -eq 60 ] || session_fail "the test's text has ${#sixty} characters, not 60"
session_click text "Название стоянки"
session_until "the station's name took no focus" [ "$(session_atspi focused)" = "text Название стоянки" ]
before=$(bells)
paste "$sixty"
session_until "the paste of 60 characters left \"$(session_atspi focused-text)\"" field_reads "${sixty:0:50}"
session_until "no tip told how many characters the name holds" length_tip_shown
session_until "no bell rang for the paste cut to 50 characters" rung_since "$before"
session_shot "$shots/refusal_long_paste.png"
session_stop "$owner"

# A key in the full field: the bell and the tip again, the text as it was.
before=$(bells)
xdotool key End z
session_until "no bell rang for a key in the full field" rung_since "$before"
session_until "no tip for the key in the full field" length_tip_shown
field_reads "${sixty:0:50}" || session_fail "a key in the full field left \"$(session_atspi focused-text)\""

# Into the middle of a field with room for 5 more goes what fits, and the
# text after the caret stays.
session_type "${sixty:0:45}"
paste "0123456789" Home
session_until "the paste into the middle left \"$(session_atspi focused-text)\"" field_reads "01234${sixty:0:45}"
session_until "no tip for the paste into the middle" length_tip_shown
session_stop "$owner"
session_keys "$stations" Escape
session_until "Escape did not close the stations' list" \
  bash -c '! xdotool search --onlyvisible --name "^Stations. list\$"'
unset ATSPI_WINDOW
session_stop "$listener"

session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "each refusal rang the bell and was told in a tip; the fields kept what fits"
