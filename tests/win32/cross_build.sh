#!/usr/bin/env bash
# Builds the layers that do not need wxWidgets, and carbook-tool, for
# Windows with MinGW-w64, so the Windows branches of the store and the
# framework keep compiling although the program is tested on Linux.
set -euo pipefail
src=$1 out=$2
cxx=x86_64-w64-mingw32-g++-posix
mkdir -p "$out"
flags=(-std=c++17 -Wall -Wextra -Wpedantic -Wshadow -Werror -I"$src/src")
objects=()
tool=()
# The server backend (server_*.cpp) stands on libpq, which has no Windows
# build here: the Windows program keeps its registry in a folder.
for f in "$src"/src/{text,store,registry,ui,resources,windows}/*.cpp "$src"/src/app/registry_app.cpp \
         "$src"/src/app/about_dlg.cpp; do
  [[ $(basename "$f") != server_* ]] || continue
  o="$out/$(basename "$(dirname "$f")")_$(basename "$f" .cpp).o"
  "$cxx" "${flags[@]}" -c "$f" -o "$o"
  objects+=("$o")
done
for f in "$src"/src/{store,registry,text}/*.cpp "$src"/tools/*.cpp; do
  [[ $(basename "$f") != server_* ]] || continue
  tool+=("$f")
done
"$cxx" "${flags[@]}" "${tool[@]}" -static -municode -o "$out/carbook-tool.exe"
echo "built ${#objects[@]} units and carbook-tool.exe for Windows"
