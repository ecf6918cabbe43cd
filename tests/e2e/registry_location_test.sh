#!/usr/bin/env bash
# Where the program finds its registry: CARBOOK_REGISTRY names it, and
# --registry names it before the environment does. A registry that cannot
# be opened (here a server that is not there) is told in a box of its own,
# with the reason on its second line, and the program ends with status 1
# without showing its window.
#   registry_location_test.sh CARBOOK CARBOOK_TOOL SCREENSHOT_DIR
set -euo pipefail
carbook="$1"
tool="$2"
shots="$3"
source "$(dirname "$0")/xvfb_session.sh"

session_start
session_registry "$tool" Центр
mkdir -p "$work/elsewhere"
"$tool" create-registry "$work/elsewhere" >/dev/null || session_fail "no registry made in $work/elsewhere"
"$tool" append "$work/elsewhere/districts.bas" district=Север >/dev/null || session_fail "no district added"

# districts_listed WHAT ENV... -- ARGS...: the program started with ENV and
# ARGS lists exactly the district WHAT; Escape then ends it with status 0.
districts_listed() {
  local want="$1" env=()
  shift
  while [ "$1" != "--" ]; do
    env+=("$1")
    shift
  done
  shift
  session_run "$work" env "${env[@]}" "$carbook" "$@"
  session_window "Carbook v 1.0"
  local main="$session_window_id"
  xdotool windowfocus --sync "$main"
  session_until "the district combo has no focus" session_focused_is "text District"
  xdotool key alt+Down
  session_until "the list of districts did not open" session_menu_open
  local got
  got="$(session_atspi popup-entries | sed 's/^> //')"
  [ "$got" = "$want" ] || session_fail "with ${env[*]} $* the districts read \"$got\", not \"$want\""
  xdotool key Escape
  session_until "the list of districts did not close" session_menu_closed
  session_keys "$main" Escape
  session_wait_exit
  [ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"
}

districts_listed Центр -- 
districts_listed Север CARBOOK_REGISTRY=elsewhere --
districts_listed Север CARBOOK_REGISTRY=datas -- --registry "$work/elsewhere"
districts_listed Центр CARBOOK_REGISTRY=elsewhere -- --registry datas

session_run "$work" "$carbook" --registry "postgresql:///carbook?host=$session_dir/no-server-here"
session_window Attention
text="$(session_atspi labels Attention label)"
session_shot "$shots/registry_unreachable.png"
[ "$(head -n1 <<<"$text")" = "Не удалось открыть базу" ] || session_fail "the box reads \"$text\""
[ -n "$(sed -n 2p <<<"$text")" ] || session_fail "the box gives no reason: \"$text\""
session_not_shown "Carbook v 1.0" || session_fail "the main window came up behind the box"
session_keys "$session_window_id" Return
session_wait_exit
[ "$session_status" -eq 1 ] || session_fail "the program ended with status $session_status, not 1"
echo "the registry came from --registry before CARBOOK_REGISTRY; an unreachable one said \"$(sed -n 2p <<<"$text")\""
