#!/usr/bin/env bash
# carbook-tool for Windows against the Linux build: the same operations give
# byte for byte the same table files, and each reads and changes what the
# other wrote.
#   tool_exchange_test.sh CARBOOK_TOOL_EXE LINUX_CARBOOK_TOOL
set -euo pipefail
exe=$1 linux_tool=$2
source "$(dirname "$0")/../wine_session.sh"
session_start

windows() { "$CARBOOK_WINE" "$exe" "$@"; }
linux() { "$linux_tool" "$@"; }
# Runs one operation in a folder with one of the builds; the tool's own
# output is checked apart, so only its status counts here.
in_dir() {
  local dir=$1 tool=$2
  shift 2
  (cd "$dir" && "$tool" "$@" >/dev/null) || session_fail "$tool: carbook-tool $* failed in $dir"
}

# Texts in both alphabets, a value at its field's full width, a removal and
# an update, so counters, padding and the text conversion all take part.
history() {
  local dir=$1 tool=$2
  in_dir "$dir" "$tool" create-registry datas
  in_dir "$dir" "$tool" append datas/districts.bas district=Центр
  in_dir "$dir" "$tool" append datas/districts.bas district=Север
  in_dir "$dir" "$tool" append datas/stations.bas station=Вокзал sid=0
  in_dir "$dir" "$tool" append datas/models.bas model=Лада
  in_dir "$dir" "$tool" append datas/models.bas model=Volvo
  in_dir "$dir" "$tool" append datas/cars.bas model=Лада number=А123ВС owner="Ёлкин Пётр" cid=0 did=0
  in_dir "$dir" "$tool" append datas/cars.bas model=Volvo number=K100 owner=Kim cid=0 did=0
  in_dir "$dir" "$tool" update datas/cars.bas --where number=K100 owner="Ким"
  in_dir "$dir" "$tool" remove datas/districts.bas --where district=Север
}

same_tables() {
  local a=$1 b=$2 name
  for name in districts stations models cars; do
    cmp "$a/datas/$name.bas" "$b/datas/$name.bas" || session_fail "$name.bas differs between $a and $b"
  done
}

dump() { (cd "$1" && "$2" dump "datas/$3.bas" --format csv) | tr -d '\r'; }

linux_dir=$session_dir/linux windows_dir=$session_dir/windows
mkdir -p "$linux_dir/datas" "$windows_dir/datas"
history "$linux_dir" linux
history "$windows_dir" windows
same_tables "$linux_dir" "$windows_dir"

# Each reads what the other wrote as its own.
for name in districts stations models cars; do
  [ "$(dump "$linux_dir" windows "$name")" = "$(dump "$linux_dir" linux "$name")" ] ||
    session_fail "the Windows build reads $name.bas of the Linux build differently"
  [ "$(dump "$windows_dir" linux "$name")" = "$(dump "$windows_dir" windows "$name")" ] ||
    session_fail "the Linux build reads $name.bas of the Windows build differently"
done
expected="id,model,number,owner,cid,did
0,Лада,А123ВС,Ёлкин Пётр,0,0
1,Volvo,K100,Ким,0,0"
got=$(dump "$linux_dir" windows cars)
[ "$got" = "$expected" ] || session_fail "cars.bas read under wine:
$got
instead of
$expected"

# Each changes what the other wrote, and the files stay the same.
for step in linux windows; do
  in_dir "$linux_dir" "$step" append datas/cars.bas model=Лада number=Б1 owner="$step" cid=0 did=0
  in_dir "$windows_dir" "$step" append datas/cars.bas model=Лада number=Б1 owner="$step" cid=0 did=0
done
in_dir "$linux_dir" windows remove datas/cars.bas --where model=Volvo
in_dir "$windows_dir" linux remove datas/cars.bas --where model=Volvo
same_tables "$linux_dir" "$windows_dir"
echo "the Windows and Linux builds of carbook-tool write the same bytes and read each other's tables"
