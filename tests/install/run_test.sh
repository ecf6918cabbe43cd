#!/usr/bin/env bash
# ./run.sh as a user starts it, on the build it makes (SOURCE_DIR/build):
# --demo starts the program on a sample registry in a fresh temporary folder
# and removes the folder when the program ends, also when run.sh itself is
# sent a signal, and says so; without a datas folder here
# it starts in the user's data folder, where an XDG_DATA_HOME that is not an
# absolute path counts for nothing.
#   run_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$(realpath "$1")"
if [ "$(realpath "$2")" != "$source_dir/build" ]; then
  echo "run.sh builds in $source_dir/build, not in this build: not tested here"
  exit 77
fi
source "$(dirname "$0")/../e2e/xvfb_session.sh"
session_start

# A desktop that has a viewer for .chm files, so run.sh installs none.
desktop="$session_dir/desktop"
mkdir -p "$desktop/config" "$desktop/dirs/applications"
printf '[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %%f\nMimeType=application/vnd.ms-htmlhelp;\n' \
  >"$desktop/dirs/applications/test-viewer.desktop"
printf '[Default Applications]\napplication/vnd.ms-htmlhelp=test-viewer.desktop\n' >"$desktop/config/mimeapps.list"
export XDG_CONFIG_HOME="$desktop/config" XDG_DATA_DIRS="$desktop/dirs" XDG_CONFIG_DIRS="$desktop/dirs"
home="$session_dir/home"
mkdir -p "$home"

# --demo: the sample registry lives while the program runs and goes after,
# whether the program simply ends or run.sh is sent a signal meanwhile (it
# carries on until the program ends, then ends with the signal's status).
tmp="$session_dir/tmp"
mkdir -p "$tmp"
for signal in none TERM; do
  TMPDIR="$tmp" HOME="$home" session_run "$session_dir" "$source_dir/run.sh" --demo
  session_window "Carbook v 1.0"
  demo="$(ls -d "$tmp"/carbook-demo.*)" || session_fail "run.sh --demo made no folder in $tmp"
  expected=0
  if [ "$signal" != none ]; then
    kill -"$signal" "$session_pid"
    session_settled
    expected=$((128 + $(kill -l "$signal")))
  fi
  [ -f "$demo/datas/cars.bas" ] || session_fail "the sample registry is not in $demo/datas while the program runs (signal: $signal)"
  session_keys "$session_window_id" Escape
  session_wait_exit
  [ "$session_status" -eq "$expected" ] || session_fail "run.sh --demo ended with status $session_status (signal: $signal)"
  [ ! -e "$demo" ] || session_fail "run.sh --demo left $demo behind (signal: $signal)"
  grep -q "the sample registry in $demo is removed" "$session_log" ||
    session_fail "run.sh --demo did not say it removed $demo (signal: $signal)"
done

# No datas here: the user's data folder, with an XDG_DATA_HOME that reads as
# an option ignored.
empty="$session_dir/empty"
mkdir -p "$empty"
HOME="$home" XDG_DATA_HOME=-x session_run "$empty" "$source_dir/run.sh"
session_window "Carbook v 1.0"
[ "$(readlink "/proc/$session_pid/cwd")" = "$home/.local/share/carbook" ] ||
  session_fail "run.sh started the program in $(readlink "/proc/$session_pid/cwd")"
[ -d "$home/.local/share/carbook/datas" ] || session_fail "run.sh made no $home/.local/share/carbook/datas"
[ -z "$(ls -A "$empty")" ] || session_fail "run.sh made $(ls -A "$empty") in the current folder"
session_keys "$session_window_id" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "run.sh ended with status $session_status"
echo "run.sh --demo removed its sample registry; run.sh without datas used the user's data folder"
