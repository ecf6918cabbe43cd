#!/usr/bin/env bash
# Installs the Debian packages that are missing, through sudo when not root.
#   install-deps.sh            what the program needs, and the tests' tools
#   install-deps.sh --program  only what the program needs to build and run
#   install-deps.sh --windows  the tests', and what building for Windows and
#                              running it under wine need
set -euo pipefail

# To build and run carbook and carbook-tool.
program=(
  cmake
  g++
  make
  pkg-config
  libwxgtk3.2-dev
  libgtk-3-dev
  wx3.2-i18n
  fonts-liberation
  fonts-dejavu-core
  xdg-utils
  file
  fp-utils
  librsvg2-bin
)

# To build and run the tests and the benchmarks.
tests=(
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libsqlite3-dev
  libxdamage-dev
  libxtst-dev
  libx11-dev
  libxfixes-dev
  xvfb
  xauth
  xdotool
  x11-utils
  openbox
  dbus
  at-spi2-core
  locales
  python3-pyatspi
  imagemagick
  desktop-file-utils
  appstream
  dpkg-dev
  g++-mingw-w64-x86-64-posix
  clang-14
  libclang-rt-14-dev
  llvm-14
)

# To build wxWidgets and the programs for Windows (zlib from Debian's MinGW
# build of it) and run them under wine.
windows=(
  libz-mingw-w64-dev
  wine64
)

packages=("${program[@]}")
[ "${1:-}" = "--program" ] || packages+=("${tests[@]}")
[ "${1:-}" = "--windows" ] && packages+=("${windows[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
