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
echo "Carbook data: $work/datas"
cd "$work"
exec "$top/build/bin/carbook" "$@"
