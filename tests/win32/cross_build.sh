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
for f in "$src"/src/{text,store,registry,ui,resources,windows}/*.cpp "$src"/src/app/registry_app.cpp \
         "$src"/src/app/about_dlg.cpp; do
  o="$out/$(basename "$(dirname "$f")")_$(basename "$f" .cpp).o"
  "$cxx" "${flags[@]}" -c "$f" -o "$o"
  objects+=("$o")
done
"$cxx" "${flags[@]}" "$src"/src/{store,registry,text}/*.cpp "$src"/tools/*.cpp -static -municode -o "$out/carbook-tool.exe"
echo "built ${#objects[@]} units and carbook-tool.exe for Windows"
