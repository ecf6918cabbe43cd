#!/usr/bin/env bash
# The Windows installer under wine, as an administrator and a user have it:
# Carbook-VERSION-win64-setup.exe /S puts the programs, the DLLs they need
# and the help in Program Files, an entry in Add/Remove Programs, and for
# the installing user the Start-menu entries and the data folder
# %APPDATA%\Carbook (datas and the help). Started as the Start-menu entry
# starts them, from Program Files in that folder, carbook-tool.exe adds a car
# and carbook.exe opens, finds its help and ends with status 0. Uninstall.exe
# /S then removes the programs, the entries and the Add/Remove entry, and
# keeps the user's datas with the car.
#   installer_test.sh CPACK BUILD_DIR VERSION LINUX_CARBOOK_TOOL
set -euo pipefail
cpack=$1 build=$2 version=$3 tool=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wine_session.sh"
session_start

"$cpack" -G NSIS --config "$build/CPackConfig.cmake" -B "$session_dir/pack" >"$session_dir/cpack.log" 2>&1 ||
  session_fail "cpack failed: $(cat "$session_dir/cpack.log")"
setup=$session_dir/pack/Carbook-$version-win64-setup.exe
[ -f "$setup" ] || session_fail "cpack made no $(basename "$setup"): $(ls "$session_dir/pack")"

wineserver=$(wine_server "$CARBOOK_WINE")
# A Windows program and everything it started in the prefix, to their end:
# an NSIS uninstaller goes on in a copy of itself in %TEMP%.
run_to_end() {
  local status=0
  "$CARBOOK_WINE" "$@" >>"$session_dir/wine.log" 2>&1 || status=$?
  timeout 120 "$wineserver" -w || session_fail "$1 left Windows programs running: $(pgrep -a '\.exe' || true)"
  return "$status"
}
windows_value() { "$CARBOOK_WINE" cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { "$CARBOOK_WINE" winepath -u "$1" 2>/dev/null; }
listing() { (cd "$1" && find . -mindepth 1 ! -name '.*.lock' | LC_ALL=C sort); }
cars() { "$tool" dump "$data/datas/cars.bas" --format csv | tr -d '\r'; }
# The lines of a key in a registry file of the prefix, with none when the
# key is not there.
registry_key() {
  key="[$2] " awk 'index($0, ENVIRON["key"]) == 1 { on = 1; next } /^\[/ { on = 0 } on && NF' "$WINEPREFIX/$1"
}
# A shortcut's target and working folder, "TARGET | FOLDER".
shortcut() {
  [ -f "$1" ] || session_fail "no Start-menu entry $1"
  python3 "$here/shortcut.py" "$1" | paste -sd '|' | sed 's/|/ | /'
}

run_to_end "$setup" /S || session_fail "the installer ended with status $? ($(cat "$session_dir/wine.log"))"

programs_win='C:\Program Files\Carbook'
programs=$(unix_path "$programs_win")
appdata_win=$(windows_value '%APPDATA%')
data_win="$appdata_win\\Carbook"
data=$(unix_path "$data_win")
menu=$(unix_path "$appdata_win\\Microsoft\\Windows\\Start Menu\\Programs\\Carbook")
all_users_menu=$(unix_path "$(windows_value '%ProgramData%')\\Microsoft\\Windows\\Start Menu\\Programs\\Carbook")
dlls=$(cd "$build/bin" && find . -maxdepth 1 -name '*.dll')
expected=$(printf '%s\n' ./Help.chm ./Uninstall.exe ./carbook-tool.exe ./carbook.exe $dlls | LC_ALL=C sort)
got=$(listing "$programs")
[ "$got" = "$expected" ] || session_fail "Program Files\\Carbook holds
$got
instead of
$expected"

uninstall_key='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carbook'
registry_key system.reg "$uninstall_key" | grep -qxF '"UninstallString"="\"C:\\Program Files\\Carbook\\Uninstall.exe\""' ||
  session_fail "no Add/Remove Programs entry that uninstalls from Program Files:
$(registry_key system.reg "$uninstall_key")"

# The user's entries start in the data folder; the uninstaller's is for all.
for entry in "$menu/Carbook.lnk|$programs_win\\carbook.exe | $data_win" \
  "$menu/Carbook Help.lnk|$programs_win\\Help.chm | $data_win" \
  "$all_users_menu/Uninstall.lnk|$programs_win\\Uninstall.exe | $programs_win"; do
  lnk=${entry%%|*} want=${entry#*|}
  got=$(shortcut "$lnk")
  [ "$got" = "$want" ] || session_fail "the Start-menu entry $lnk starts \"$got\" instead of \"$want\""
done
[ "$(listing "$data")" = "$(printf '%s\n' ./Help.chm ./datas)" ] ||
  session_fail "the data folder $data_win holds $(listing "$data") instead of the help and an empty datas"

# As the Start-menu entry starts them: from Program Files, in the data folder.
installed_tool() {
  (cd "$data" && "$CARBOOK_WINE" "$programs_win\\carbook-tool.exe" "$@" >/dev/null) ||
    session_fail "the installed carbook-tool.exe failed at $*"
}
installed_tool create-registry datas
installed_tool append 'datas\districts.bas' district=Centre
installed_tool append 'datas\stations.bas' station=Station sid=0
installed_tool append 'datas\models.bas' model=Volvo
installed_tool append 'datas\cars.bas' number=K100 owner=Kim model=Volvo cid=0 did=0
expected_cars="id,model,number,owner,cid,did
0,Volvo,K100,Kim,0,0"
[ "$(cars)" = "$expected_cars" ] || session_fail "the user's cars table holds $(cars)"

# The help viewer keeps Help.chm open, so it is closed as a user closes it
# before the uninstaller runs.
help_window() { xdotool search --onlyvisible --classname '^hh\.exe$' 2>/dev/null | head -n 1; }
help_shown() { [ -n "$(help_window)" ]; }
help_gone() { ! help_shown; }
session_run "$data" "$programs_win\\carbook.exe"
session_window "Carbook v 1.0"
session_keys F1
session_wait 20 help_shown || session_fail "F1 opened no help in the data folder"
xdotool search --onlyvisible --name '^Attention$' >/dev/null 2>&1 && session_fail "F1 said the help is missing"
xdotool windowactivate --sync "$(help_window)" key --clearmodifiers alt+F4
session_wait 20 help_gone || session_fail "Alt+F4 did not close the help viewer"
session_window "Carbook v 1.0"
session_keys Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the installed carbook.exe ended with status $session_status"

run_to_end "$programs_win\\Uninstall.exe" /S || session_fail "the uninstaller ended with status $?"
[ ! -e "$programs" ] || session_fail "Program Files\\Carbook is still there: $(listing "$programs")"
for folder in "$menu" "$all_users_menu"; do
  [ ! -e "$folder" ] || session_fail "the Start-menu folder $folder is still there: $(listing "$folder")"
done
left=$(grep -i carbook "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" || true)
[ -z "$left" ] || session_fail "the registry still names Carbook:
$left"
[ "$(listing "$data")" = "$(printf '%s\n' ./datas ./datas/cars.bas ./datas/districts.bas ./datas/models.bas ./datas/stations.bas)" ] ||
  session_fail "after the uninstall the data folder holds $(listing "$data")"
[ "$(cars)" = "$expected_cars" ] || session_fail "after the uninstall the user's cars table holds $(cars)"
"$tool" check "$data/datas" >/dev/null || session_fail "the user's registry is not sound after the uninstall"
echo "$(basename "$setup"): installed in Program Files with Start-menu entries and the data folder $data_win; a car added there; uninstalled, the user's datas kept"
