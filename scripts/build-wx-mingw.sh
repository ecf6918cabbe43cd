#!/usr/bin/env bash
# Builds wxWidgets 3.2 for Windows (x86_64-w64-mingw32, static, MSW port)
# from Debian's source package, once. The result is installed under PREFIX
# (default build/wx-mingw) and later runs reuse it: the script returns at once
# when PREFIX holds a finished build.
#
#   scripts/build-wx-mingw.sh [PREFIX]
#
# Debian's source leaves out the bundled image and regex libraries, so the
# build takes zlib from Debian's MinGW package and does without the rest;
# the program needs none of them (its icon is a Windows resource).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/common.sh"
prefix=$(realpath -m "${1:-$root/build/wx-mingw}")
host=x86_64-w64-mingw32
if [ -f "$prefix/.complete" ]; then
  exit 0
fi

# The script starts over only in folders it made itself (they hold its mark)
# or that are empty: a PREFIX that names a folder of other files is refused,
# never emptied.
mark=.made-by-build-wx-mingw
refuse_foreign() {
  if [ -e "$1" ] && [ ! -e "$1/$mark" ] && [ -n "$(ls -A "$1" 2>/dev/null)" ]; then
    echo "build-wx-mingw: $1 holds files this script did not make; choose another PREFIX" >&2
    exit 1
  fi
}
own_folder() {
  mkdir -p "$1"
  touch "$1/$mark"
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# apt-get source needs a deb-src entry for the archive and suite the machine
# already installs from. It is added once, next to the existing sources.
add_deb_src() {
  local codename list=/etc/apt/sources.list.d/carbook-deb-src.sources
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ -f "$list" ] && return 0
  local entries
  # deb822 stanzas (*.sources) and one-line entries (*.list) whose suites
  # start with this release's codename, turned into their source twins.
  entries=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v code="$codename" '
        BEGIN { RS = "" }
        {
          types = ""; suites = ""; enabled = 1
          n = split($0, line, "\n")
          for (i = 1; i <= n; i++) {
            if (line[i] ~ /^Types:/) types = line[i] " "
            if (line[i] ~ /^Suites:/) suites = line[i]
            if (line[i] ~ /^Enabled:[ \t]*no/) enabled = 0
          }
          if (!enabled || types !~ /[ \t]deb[ \t]/ || suites !~ ("[ \t]" code)) next
          for (i = 1; i <= n; i++) {
            if (line[i] ~ /^Types:/) line[i] = "Types: deb-src"
            print line[i]
          }
          print ""
        }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      grep -E "^deb[[:space:]]" "$f" | grep -E "[[:space:]]$codename([-/][^[:space:]]*)?[[:space:]]" |
        sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+([^[:space:]]+)[[:space:]]+(.*)$/Types: deb-src\nURIs: \2\nSuites: \3\nComponents: \4\n/' || true
    done
  )
  if [ -z "$entries" ]; then
    echo "no Debian $codename entry in the apt sources to add deb-src for" >&2
    return 1
  fi
  printf '%s\n' "$entries" | $sudo tee "$list" >/dev/null
  $sudo apt-get update -qq
}

src_root=$prefix.src
refuse_foreign "$src_root"
refuse_foreign "$prefix"
own_folder "$src_root"
own_folder "$prefix"
source_dir=$(find "$src_root" -maxdepth 1 -type d -name 'wxwidgets3.2-*' | head -n 1)
if [ -z "$source_dir" ]; then
  add_deb_src
  (cd "$src_root" && apt-get source -qq wxwidgets3.2)
  source_dir=$(find "$src_root" -maxdepth 1 -type d -name 'wxwidgets3.2-*' | head -n 1)
fi

# What an unfinished earlier run left in the two folders goes; the source
# stays for the next run.
build_dir=$src_root/build-msw
rm -rf "$build_dir"
find "$prefix" -mindepth 1 -maxdepth 1 ! -name "$mark" -exec rm -rf {} +
mkdir -p "$build_dir"
cd "$build_dir"
# Only what the program uses: the core and base libraries with their
# standard controls. Every optional library is left out so nothing is taken
# from the Linux system by mistake.
"$source_dir/configure" --host="$host" --prefix="$prefix" \
  CC="$host-gcc-posix" CXX="$host-g++-posix" \
  --with-msw --disable-shared --enable-unicode \
  --with-zlib=sys --without-libpng --without-libjpeg --without-libtiff \
  --without-expat --without-regex --without-liblzma --without-opengl \
  --disable-mediactrl --disable-webview --disable-stc --disable-richtext \
  --disable-propgrid --disable-ribbon --disable-aui --disable-html --disable-htmlhelp \
  --disable-xrc --disable-debugreport --disable-sound --disable-svg \
  --disable-precomp-headers --disable-tests \
  CPPFLAGS="-I/usr/$host/include" LDFLAGS="-L/usr/$host/lib" >configure.log 2>&1 || {
  tail -n 40 configure.log >&2
  exit 1
}
make -j"$jobs" >make.log 2>&1 || {
  tail -n 40 make.log >&2
  exit 1
}
make install >install.log 2>&1
touch "$prefix/.complete"
echo "wxWidgets for $host installed in $prefix in $((SECONDS / 60)) min $((SECONDS % 60)) s"
