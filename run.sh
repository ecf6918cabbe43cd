#!/usr/bin/env bash
# Builds and starts Carbook. The program keeps its tables in the folder
# `datas` of its working directory: the current directory when it has one,
# otherwise the user's data folder; with --demo, a sample registry in a fresh
# temporary folder, removed when the program ends. Installs and builds only
# what the program and an installation need, one line a step; ./test.sh
# builds everything.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/common.sh"
build="$top/build"
log="$(mktemp)"
demo=""
# The sample registry goes when the program ends, however it ends (a
# signal to this script too); the user is told either way.
cleanup() {
  rm -f "$log"
  [ -n "$demo" ] || return 0
  cd /
  if rm -rf -- "$demo"; then
    echo "Carbook: the sample registry in $demo is removed"
  else
    echo "Carbook: the sample registry stays in $demo: it could not be removed" >&2
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# step TEXT COMMAND...: one progress line; the command's output only when
# it fails.
step() {
  local text="$1"
  shift
  echo "Carbook: $text..."
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "Carbook: failed while $text" >&2
    exit 1
  fi
}

step "installing the packages it needs" "$top/scripts/install-deps.sh" --program
# ./test.sh configures the same folder, with the same warnings as errors and
# the tests in; the tests are left out only of a folder it has not set up, so
# neither script undoes the other's settings.
settings=(-DCARBOOK_WERROR=ON)
[ -f "$build/CMakeCache.txt" ] || settings+=(-DCARBOOK_TESTS=OFF)
step "configuring the build" cmake -S "$top" -B "$build" "${settings[@]}"
# The help file is the program's too (its Help command opens it), and with
# the icons and the man pages cmake --install has all it installs.
step "building carbook, carbook-tool and the help" cmake --build "$build" -j"$jobs" --target carbook_installable

# A viewer for the help, when the desktop has none for .chm files.
if [ -z "$(xdg-mime query default application/vnd.ms-htmlhelp 2>/dev/null)" ]; then
  echo "Carbook: installing xchm to show the help..."
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xchm >/dev/null ||
    echo "xchm could not be installed: Help will say that no viewer is there"
fi

# Without a datas folder here or a demo, the build's launcher starts it in
# the user's data folder, as the installed one does from the desktop.
if [ "${1:-}" != "--demo" ] && [ ! -d datas ]; then
  rm -f "$log"
  exec "$build/bin/carbook-launch" "$@"
fi

if [ "${1:-}" = "--demo" ]; then
  shift
  demo="$(mktemp -d "${TMPDIR:-/tmp}/carbook-demo.XXXXXX")"
  work="$demo"
  step "making a sample registry in $work" "$build/bin/carbook-tool" demo "$work"
else
  work="$(pwd)"
fi
# The Help command opens Help.chm of the working directory; a Help.chm the
# folder already has is the user's and stays.
if [ ! -e "$work/Help.chm" ] || [ -L "$work/Help.chm" ]; then
  ln -sfn -- "$build/help/Help.chm" "$work/Help.chm"
fi
echo "Carbook: starting, with the data in $work/datas"
cd -- "$work"
if [ -z "$demo" ]; then
  rm -f "$log"
  exec "$build/bin/carbook" "$@"
fi
# Not exec: this script removes the sample registry after the program.
status=0
"$build/bin/carbook" "$@" || status=$?
exit "$status"
