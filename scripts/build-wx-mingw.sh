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
builder=build-wx-mingw
source "$root/scripts/common.sh"
source "$root/scripts/mingw-source.sh"
mingw_prefix "${1:-$root/build/wx-mingw}"
debian_source wxwidgets3.2

# What an unfinished earlier run left in the two folders goes; the source
# stays for the next run.
build_dir=$src_root/build-msw
rm -rf "$build_dir"
mingw_clear_prefix "$prefix"
mkdir -p "$build_dir"
cd "$build_dir"
# Only what the program uses: the core and base libraries with their
# standard controls. Every optional library is left out so nothing is taken
# from the Linux system by mistake.
quiet configure.log "$source_dir/configure" --host="$mingw_host" --prefix="$prefix" \
  CC="$mingw_host-gcc-posix" CXX="$mingw_host-g++-posix" \
  --with-msw --disable-shared --enable-unicode \
  --with-zlib=sys --without-libpng --without-libjpeg --without-libtiff \
  --without-expat --without-regex --without-liblzma --without-opengl \
  --disable-mediactrl --disable-webview --disable-stc --disable-richtext \
  --disable-propgrid --disable-ribbon --disable-aui --disable-html --disable-htmlhelp \
  --disable-xrc --disable-debugreport --disable-sound --disable-svg \
  --disable-precomp-headers --disable-tests \
  CPPFLAGS="-I/usr/$mingw_host/include" LDFLAGS="-L/usr/$mingw_host/lib"
quiet make.log make -j"$jobs"
quiet install.log make install
touch "$prefix/.complete"
echo "wxWidgets for $mingw_host installed in $prefix in $((SECONDS / 60)) min $((SECONDS % 60)) s"
