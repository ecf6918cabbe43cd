#!/usr/bin/env bash
# The zip a Windows user gets: one folder holding carbook.exe,
# carbook-tool.exe, Help.chm, the DLLs the build put beside them and an
# empty datas and nothing else, whose programs work from that folder with
# nothing of the build machine beside them: carbook-tool.exe makes a
# registry in its datas, and carbook.exe opens it and ends with status 0.
#   package_test.sh CPACK BUILD_DIR VERSION LINUX_CARBOOK_TOOL
set -euo pipefail
cpack=$1 build=$2 version=$3 tool=$4
source "$(dirname "$0")/../wine_session.sh"
session_start

name=Carbook-$version-win64
"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$session_dir/pack" >"$session_dir/cpack.log" 2>&1 ||
  session_fail "cpack failed: $(cat "$session_dir/cpack.log")"
zip=$session_dir/pack/$name.zip
[ -f "$zip" ] || session_fail "cpack made no $name.zip: $(ls "$session_dir/pack")"
mkdir "$session_dir/unpacked"
(cd "$session_dir/unpacked" && cmake -E tar xf "$zip") || session_fail "$name.zip does not unpack"
got=$(cd "$session_dir/unpacked" && find . -mindepth 1 | LC_ALL=C sort)
dlls=$(cd "$build/bin" && find . -maxdepth 1 -name '*.dll' -printf "./$name/%f\n")
expected=$(printf '%s\n' "./$name" "./$name/Help.chm" "./$name/carbook-tool.exe" "./$name/carbook.exe" \
  "./$name/datas" $dlls | LC_ALL=C sort)
[ "$got" = "$expected" ] || session_fail "$name.zip holds
$got
instead of
$expected"

folder=$session_dir/unpacked/$name
(cd "$folder" && "$CARBOOK_WINE" carbook-tool.exe create-registry datas >/dev/null) ||
  session_fail "carbook-tool.exe from the zip could not make a registry"
(cd "$folder" && "$CARBOOK_WINE" carbook-tool.exe append datas/districts.bas district=Центр >/dev/null) ||
  session_fail "carbook-tool.exe from the zip could not add a district"

session_run "$folder" carbook.exe
session_window "Carbook v 1.0"
session_keys Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "carbook.exe from the zip ended with status $session_status"
"$tool" check "$folder/datas" || session_fail "the registry made from the zip is not sound"
echo "$name.zip: the two programs and Help.chm in one folder, working from there"
