#!/usr/bin/env bash
# The Windows programs on a registry on a PostgreSQL server, reached over
# loopback TCP from wine, beside the Linux build on the same registry: the
# Windows tool makes the registry and adds a car that the Linux tool's export
# shows; the Linux tool adds one that the Windows tool's export shows, both
# exports alike. With CARBOOK_EXE, carbook.exe then starts on the registry
# (--registry), its combos offer the district, station and model the tools
# added, a car added through them with the keyboard is in the Linux tool's
# export, the Linux tool's car is in its list, where choosing it and
# deleting it removes it from the registry, and Escape ends it with status
# 0; on a failure there a screenshot is left in SCREENSHOT_DIR. The server
# is a throwaway one of this test's own, in a WIN1251 database, stopped at
# the end, on failure too.
#   server_exchange_test.sh CARBOOK_TOOL_EXE LINUX_CARBOOK_TOOL [CARBOOK_EXE SCREENSHOT_DIR]
set -euo pipefail
tool_exe=$1 linux_tool=$2 exe=${3:-} shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
pg_server=$here/../../support/pg_server.sh
source "$here/../wine_session.sh"
session_start

# The server's folder lies outside the session's, which only root may enter:
# run as root, the server runs as nobody.
pg_dir=$(mktemp -d /tmp/carbook-wine-pg.XXXXXX)
stop_all() {
  local status=$?
  bash "$pg_server" stop "$pg_dir" || true
  session_cleanup
  exit "$status"
}
trap stop_all EXIT
# Interrupted, the shell exits, and so stops the server too.
trap 'exit 130' INT
trap 'exit 143' TERM
bash "$pg_server" start "$pg_dir" --tcp || session_fail "the test server did not start"
port=$(cat "$pg_dir/port")
/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 -h "$pg_dir" -p "$port" -U carbook_test -d postgres \
  -c "CREATE DATABASE carbook ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" ||
  session_fail "no WIN1251 database could be made"
uri="postgresql://carbook_test@127.0.0.1:$port/carbook"

work=$session_dir/work
mkdir -p "$work"
# The tools run in the work folder, so a file is named relative to it, the
# same for wine as for Linux.
windows() { (cd "$work" && "$CARBOOK_WINE" "$tool_exe" "$@"); }
linux() { (cd "$work" && "$linux_tool" "$@"); }
run() {
  local side=$1
  shift
  "$side" "$@" >"$session_dir/out" 2>&1 || {
    sed 's/^/  /' "$session_dir/out" >&2
    session_fail "$side: carbook-tool $* failed"
  }
}
export_of() { "$1" export "$uri" | tr -d '\r'; }
# One car a file, sharing their district, station and model: the second
# import finds them by name.
car_file() {
  printf 'number,owner,model,station,district\n%s,"%s",Лада,Вокзал,Центр\n' "$2" "$3" >"$work/$1"
}

run windows create-registry "$uri"
car_file windows.csv А123ВС "Ёлкин Пётр"
run windows import "$uri" windows.csv
expected="number,owner,model,station,district,id,cid,did
А123ВС,Ёлкин Пётр,Лада,Вокзал,Центр,0,0,0"
got=$(export_of linux)
[ "$got" = "$expected" ] || session_fail "the Linux tool's export after the Windows tool's import:
$got
instead of
$expected"

car_file linux.csv В456ОР "Ким, Олег"
run linux import "$uri" linux.csv
expected="$expected
В456ОР,\"Ким, Олег\",Лада,Вокзал,Центр,1,0,0"
got=$(export_of windows)
[ "$got" = "$expected" ] || session_fail "the Windows tool's export after the Linux tool's import:
$got
instead of
$expected"
[ "$(export_of linux)" = "$got" ] || session_fail "the two tools export the registry differently"
run windows check "$uri"

if [ -z "$exe" ]; then
  echo "carbook-tool.exe under wine and the Linux carbook-tool share a registry on the server over TCP"
  exit 0
fi

# The window: each combo has one entry, the one both tools' cars name. F4
# opens a combo's list, Down picks its entry, Enter closes it; each combo is
# one Tab stop.
popup_shown() {
  local w name
  for w in $(xdotool search --onlyvisible --classname '^carbook\.exe$' 2>/dev/null); do
    name="$(xdotool getwindowname "$w" 2>/dev/null)" && [ -z "$name" ] && return 0
  done
  return 1
}
popup_gone() { ! popup_shown; }
keys() {
  local key
  for key in "$@"; do
    session_keys "$key"
    case "$key" in
      F4) session_wait 10 popup_shown || session_fail "$key opened no list" ;;
      Return | Escape) session_wait 10 popup_gone || session_fail "a list stayed open after $key" ;;
    esac
  done
}
type_text() { xdotool type --delay 50 "$1"; }
cars_are() { [ "$(export_of linux)" = "$1" ]; }

session_run "$work" "$exe" --registry "$uri"
session_window "Carbook v 1.0"
keys F4 Down Return Tab F4 Down Return Tab
type_text "K100"
keys Tab
type_text "Kim"
# Owner, then Add, Delete and Change, then the model combo; back to "Add
# into base", and Enter clicks it.
keys Tab Tab Tab Tab F4 Down Return
keys shift+Tab shift+Tab shift+Tab Return
window_made() {
  if ! session_wait 10 cars_are "$2"; then
    shot=$shots/wine-server-window.png
    session_shot "$shot"
    session_fail "the Linux tool's export after carbook.exe's $1:
$(export_of linux)
instead of
$2 (screenshot $shot)"
  fi
}
window_made add "$expected
K100,Kim,Лада,Вокзал,Центр,2,0,0"
# The list shows the station's cars newest first: K100, then the Linux
# tool's car, then the Windows tool's. A click on the second row (at the
# prefix's fonts, 223 pixels down the window's client area) chooses it, and
# "Delete from base", six Tab stops on through the window's first control,
# removes it from the registry: the car the window listed. A click on
# another row removes another car, which the export shows.
xdotool mousemove --window "$session_window_id" 40 223 click 1
keys Tab Tab Tab Tab Tab Tab Return
window_made delete "number,owner,model,station,district,id,cid,did
А123ВС,Ёлкин Пётр,Лада,Вокзал,Центр,0,0,0
K100,Kim,Лада,Вокзал,Центр,2,0,0"
session_window "Carbook v 1.0"
keys Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "carbook.exe ended with status $session_status"
run linux check "$uri"
echo "carbook-tool.exe and carbook.exe under wine and the Linux carbook-tool share a registry on the server over TCP: each tool's car in the other's export, the window's add in the Linux export, the Linux car listed and deleted in the window"
