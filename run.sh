#!/usr/bin/env bash
# Builds and starts Carbook. The program keeps its tables in the folder
# `datas` of its working directory: the current directory when it has one,
# otherwise the user's data folder.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j"$(nproc)" >/dev/null
if [ -d datas ]; then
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
  echo "Installing xchm to show the help"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xchm >/dev/null ||
    echo "xchm could not be installed: Help will say that no viewer is there"
fi
echo "Carbook data: $work/datas"
cd "$work"
exec "$top/build/bin/carbook" "$@"
