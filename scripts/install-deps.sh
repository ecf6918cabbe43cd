#!/usr/bin/env bash
# Installs the Debian packages that are missing, through sudo when not root.
#   install-deps.sh            what the program needs, and the tests' tools
#   install-deps.sh --program  only what the program needs to build and run
#   install-deps.sh --windows  the tests', and what building and packaging
#                              for Windows and running it under wine need
set -euo pipefail
source "$(dirname "$0")/common.sh"
case "$#:${1:-}" in
  0: | 1:--program | 1:--windows) ;;
  *) echo "usage: scripts/install-deps.sh [--program | --windows]" >&2; exit 2 ;;
esac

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
  libpq-dev
)

# To build and run the tests and the benchmarks.
tests=(
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libsqlite3-dev
  postgresql-15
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
  lintian
  g++-mingw-w64-x86-64-posix
  "clang-$llvm_version"
  "libclang-rt-$llvm_version-dev"
  "llvm-$llvm_version"
)

# To build wxWidgets, libpq and the programs for Windows (zlib from Debian's
# MinGW build of it), make the installer (makensis) and run them under wine.
windows=(
  libz-mingw-w64-dev
  nsis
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
# sudo starts apt-get with an environment of its own: the setting goes
# through env, past it.
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get)
# Missing packages may be newer than the lists on the machine, or not in
# them at all: without fresh lists there is nothing sound to install from.
if ! "${apt[@]}" update -qq; then
  echo "install-deps: apt-get update failed, so ${missing[*]} cannot be installed" >&2
  exit 1
fi
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
