#!/usr/bin/env bash
# Builds and starts Carbook. The program keeps its tables in the folder
# `datas` of its working directory: the current directory when it has one,
# otherwise the user's data folder; with --demo, a sample registry in a fresh
# temporary folder. Installs and builds only the program and carbook-tool,
# one line a step; ./test.sh builds everything.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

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
step "configuring the build" cmake -S "$top" -B "$top/build" -DCARBOOK_TESTS=OFF
# The help file is the program's too: its Help command opens it.
step "building carbook, carbook-tool and the help" \
  cmake --build "$top/build" -j"$(nproc)" --target carbook carbook-tool carbook_help
if [ "${1:-}" = "--demo" ]; then
  shift
  work="$(mktemp -d "${TMPDIR:-/tmp}/carbook-demo.XXXXXX")"
  step "making a sample registry in $work" "$top/build/bin/carbook-tool" demo "$work"
elif [ -d datas ]; then
  work="$(pwd)"
else
  work="${XDG_DATA_HOME:-$HOME/.local/share}/carbook"
  mkdir -p "$work/datas"
fi
# The Help command opens Help.chm of the working directory; a Help.chm the
# folder already has is the user's and stays.
if [ ! -e "$work/Help.chm" ] || [ -L "$work/Help.chm" ]; then
  ln -sfn "$top/build/help/Help.chm" "$work/Help.chm"
fi
# A viewer for the help, when the desktop has none for .chm files.
if [ -z "$(xdg-mime query default application/vnd.ms-htmlhelp 2>/dev/null)" ]; then
  echo "Carbook: installing xchm to show the help..."
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xchm >/dev/null ||
    echo "xchm could not be installed: Help will say that no viewer is there"
fi
echo "Carbook: starting, with the data in $work/datas"
cd "$work"
rm -f "$log"
exec "$top/build/bin/carbook" "$@"
