#!/usr/bin/env bash
# A drop-down of 300 districts and the districts' list box, from the
# keyboard. The open list fits the screen and scrolls to its last entry;
# typing in it moves to the first entry that begins with what was typed,
# ignoring case (Latin and Cyrillic, Ё with ё), a pause starting the text
# anew; Enter takes the entry. Screen readers read each entry's name and
# the one selected, and then the combo's. Typing in the focused list box
# selects the same way, and scrolls to the entry.
#   drop_down_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool"
# In their sorted order: zebra, Zeta, вокзал, Вокзальный, Ёлкино, Район 001
# to Район 294, Центр.
csv="$session_dir/cars.csv"
{
  echo "number,owner,model,station,district"
  for i in $(seq -w 1 294); do echo "N$i,Owner,Volvo,Station,Район $i"; done
  n=0
  for district in Центр Вокзальный вокзал Zeta zebra Ёлкино; do
    n=$((n + 1))
    echo "X$n,Owner,Volvo,Station,$district"
  done
} >"$csv"
"$tool" import "$work/datas" "$csv" >/dev/null || session_fail "the districts were not imported"

popup_selected() { session_atspi popup-entries | sed -n 's/^> //p'; }
list_selected() { session_atspi selected-rows; }
selected_is() { [ "$(popup_selected)" = "$1" ]; }
focused_is() { [ "$(session_atspi focused)" = "$1" ]; }
# type_to popup|list TEXT ENTRY: TEXT typed after a pause, so that it
# starts a text of its own, selects ENTRY. xdotool may remap a key for a
# Cyrillic letter too late for the program: it types three times at most.
type_to() {
  local _try _
  for _try in 1 2 3; do
    sleep 1.2
    xdotool type --delay 80 "$2"
    for _ in $(seq 20); do
      [ "$("$1_selected")" = "$3" ] && return 0
      sleep 0.1
    done
  done
  session_fail "\"$2\" typed in the $1 selected \"$("$1_selected")\", not \"$3\""
}
# inside INNER OUTER: the extents INNER lie within OUTER ("x y w h" each).
inside() {
  local ix iy iw ih ox oy ow oh
  read -r ix iy iw ih <<<"$1"
  read -r ox oy ow oh <<<"$2"
  [ "$ix" -ge "$ox" ] && [ "$iy" -ge "$oy" ] && [ $((ix + iw)) -le $((ox + ow)) ] && [ $((iy + ih)) -le $((oy + oh)) ]
}

session_run "$work" "$carbook"
session_window "Carbook v 1.0"
main="$session_window_id"
session_until "the district combo has no focus" focused_is "text District"
xdotool windowfocus --sync "$main"
xdotool key alt+Down
session_until "the list of districts did not open" session_menu_open

# The list is a window within the screen (1024x768), of a few rows, and
# screen readers read all its entries.
session_until "the open list has no window" session_atspi popup
read -r x y w h < <(session_atspi popup)
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] ||
  session_fail "the open list ($x $y $w $h) runs off the screen"
[ "$h" -ge 100 ] && [ "$h" -le 500 ] || session_fail "the open list is $h pixels high"
entries="$(session_atspi popup-entries | sed 's/^> //')"
[ "$(wc -l <<<"$entries")" -eq 300 ] || session_fail "the open list reads $(wc -l <<<"$entries") entries, not 300"
[ "$(head -n5 <<<"$entries" | tr '\n' /)" = "zebra/Zeta/вокзал/Вокзальный/Ёлкино/" ] ||
  session_fail "the open list begins $(head -n5 <<<"$entries" | tr '\n' /)"

# End scrolls to the last entry.
xdotool key End
session_until "End did not select the last entry" selected_is "Центр"
session_until "the last entry is not scrolled into the list" \
  inside "$(session_atspi popup-extents Центр)" "$(session_atspi popup)"
session_shot "$shots/drop_down_end.png"

# Typing moves to the first entry that begins with it, whatever the case.
xdotool key Home
for typed in "ВОКЗАЛЬ:Вокзальный" "вок:вокзал" "zeb:zebra" "ZET:Zeta" "ёл:Ёлкино" "ц:Центр" "рАЙОН 2:Район 200"; do
  type_to popup "${typed%%:*}" "${typed#*:}"
done
# A text no entry begins with leaves the entry where it was.
sleep 1.2
xdotool type --delay 80 "ел"
sleep 1
selected_is "Район 200" || session_fail "a text no entry begins with moved the list"
session_shot "$shots/drop_down_typed.png"
xdotool key Return
session_until "Enter did not close the list" session_menu_closed
session_until "the combo does not read the entry taken" \
  bash -c "[ \"\$(/usr/bin/python3 '$session_here/atspi.py' text text District)\" = 'Район 200' ]"

# The districts' list box: OK, Добавить and Удалить come before it.
session_keys "$main" F10
session_until "F10 opened no menu" session_menu_open
xdotool key Down Return
session_window "Districts' list"
export ATSPI_WINDOW="Districts' list"
xdotool key Tab Tab Tab
session_until "Tab did not reach the list" focused_is "table "
for typed in "ЦЕН:Центр" "Вокзальн:Вокзальный" "z:zebra" "ё:Ёлкино" "ц:Центр"; do
  type_to list "${typed%%:*}" "${typed#*:}"
  session_until "the list box does not show \"${typed#*:}\" in its field" \
    bash -c "[ \"\$(/usr/bin/python3 '$session_here/atspi.py' text text 'Название района')\" = '${typed#*:}' ]"
done
session_until "the list box did not scroll to its last entry" \
  inside "$(session_atspi cell 299 0)" "$(session_atspi extents table '')"
session_shot "$shots/list_box_typed.png"
unset ATSPI_WINDOW

xdotool key Escape
session_until "Escape did not close the districts' list" bash -c '! xdotool search --onlyvisible --name "^Districts. list\$"'
session_keys "$main" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
echo "the drop-down fitted the screen, scrolled, moved to what was typed and was read; so did the list box"
