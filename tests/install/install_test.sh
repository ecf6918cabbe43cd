#!/usr/bin/env bash
# The installation: cmake --install into a temporary prefix gives the
# expected tree, also when only what ./run.sh builds is there; its desktop
# entry and metainfo pass their validators, the launcher starts the program
# in the user's data folder with the help beside datas, the window names the
# desktop entry's class and offers its icon at every common size, and cpack
# -G DEB packages the same tree under /usr, which lintian passes.
#   install_test.sh BUILD_DIR [SERVER]   SERVER: ON when the build has the server backend
set -euo pipefail
build="$1"
server="${2:-OFF}"
source "$(dirname "$0")/../e2e/xvfb_session.sh"
session_start
# A space in the prefix, as in "/opt/Carbook 1.0": every path the
# installation writes into a file must still name the installed files.
prefix="$session_dir/the prefix"

# What ./run.sh builds is enough to install: the files that only the whole
# build would otherwise make are made again by its target.
rm -rf "$build/data/icons" "$build/data/compressed"
cmake --build "$build" --target carbook_installable >"$session_dir/build.log" 2>&1 ||
  session_fail "the installable files did not build: $(cat "$session_dir/build.log")"
cmake --install "$build" --prefix "$prefix" >"$session_dir/install.log" 2>&1 ||
  session_fail "cmake --install failed: $(cat "$session_dir/install.log")"
expected="bin/carbook
bin/carbook-tool
libexec/carbook/carbook-launch
share/applications/org.carbook.Carbook.desktop
share/carbook/Help.chm
share/icons/hicolor/128x128/apps/org.carbook.Carbook.png
share/icons/hicolor/16x16/apps/org.carbook.Carbook.png
share/icons/hicolor/256x256/apps/org.carbook.Carbook.png
share/icons/hicolor/32x32/apps/org.carbook.Carbook.png
share/icons/hicolor/48x48/apps/org.carbook.Carbook.png
share/icons/hicolor/scalable/apps/org.carbook.Carbook.svg
share/doc/carbook/changelog.gz
share/doc/carbook/copyright
share/man/man1/carbook-tool.1.gz
share/man/man1/carbook.1.gz
share/metainfo/org.carbook.Carbook.metainfo.xml"
tree="$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
[ "$tree" = "$(LC_ALL=C sort <<<"$expected")" ] || session_fail "installed tree:
$tree
expected:
$expected"

for size in 16 32 48 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/org.carbook.Carbook.png" |
    grep -q "PNG image data, $size x $size," || session_fail "the ${size}px icon is not a $size x $size PNG"
done
head -c 4 "$prefix/share/carbook/Help.chm" | grep -q ITSF || session_fail "Help.chm is not a compiled help file"
desktop-file-validate "$prefix/share/applications/org.carbook.Carbook.desktop" ||
  session_fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/org.carbook.Carbook.metainfo.xml" >/dev/null ||
  session_fail "appstreamcli refused the metainfo: $(appstreamcli validate --no-net "$prefix/share/metainfo/org.carbook.Carbook.metainfo.xml")"
for page in carbook carbook-tool; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || session_fail "man $page: $warnings"
done
# The desktop entry's command: the launcher, quoted as one argument.
[ "$(sed -n 's/^Exec=//p' "$prefix/share/applications/org.carbook.Carbook.desktop")" = "\"$prefix/libexec/carbook/carbook-launch\"" ] ||
  session_fail "the desktop entry runs $(sed -n 's/^Exec=//p' "$prefix/share/applications/org.carbook.Carbook.desktop")"
launcher="$prefix/libexec/carbook/carbook-launch"
entry="$prefix/share/applications/org.carbook.Carbook.desktop"
for key in 'Name\[ru\]' 'Comment\[ru\]' 'Keywords' 'Keywords\[ru\]' 'StartupWMClass'; do
  grep -q "^$key=." "$entry" || session_fail "the desktop entry has no $key"
done

# The desktop entry's command, for a user whose data folder does not exist yet.
home="$session_dir/home"
mkdir -p "$home"
data="$home/.local/share/carbook"
HOME="$home" XDG_DATA_HOME="" session_run / "$launcher"
session_window "Carbook v 1.0"
[ -d "$data/datas" ] || session_fail "the launcher made no $data/datas"
[ "$(readlink "$data/Help.chm")" = "$prefix/share/carbook/Help.chm" ] ||
  session_fail "$data/Help.chm is not the installed help"
[ "$(readlink "/proc/$session_pid/cwd")" = "$data" ] || session_fail "the program runs in $(readlink "/proc/$session_pid/cwd")"
# A dock matches the window to its launcher by the class of WM_CLASS.
class="$(xprop -id "$session_window_id" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')"
[ "$class" = "$(sed -n 's/^StartupWMClass=//p' "$entry")" ] ||
  session_fail "the window's class \"$class\" is not the desktop entry's StartupWMClass"
# X carries a window's icons in one request of at most 256 KiB, which a
# 256 px icon alone exceeds: GDK passes on the sizes below it, and docks take
# the 256 px one from the icon theme, by the desktop entry.
sizes="$(xprop -id "$session_window_id" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | LC_ALL=C sort -n | tr '\n' ' ')"
[ "$sizes" = "16x16 32x32 48x48 128x128 " ] || session_fail "the window offers its icon at: $sizes"
session_keys "$session_window_id" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"

# Only an absolute XDG_DATA_HOME counts, as the XDG base directory rules
# say; one that reads as an option or a relative path is ignored.
for ignored in -x "relative data"; do
  HOME="$home" XDG_DATA_HOME="$ignored" session_run "$session_dir" "$launcher"
  session_window "Carbook v 1.0"
  [ "$(readlink "/proc/$session_pid/cwd")" = "$data" ] ||
    session_fail "with XDG_DATA_HOME=$ignored the program runs in $(readlink "/proc/$session_pid/cwd")"
  [ ! -e "$session_dir/$ignored" ] || session_fail "the launcher made a folder $ignored"
  session_keys "$session_window_id" Escape
  session_wait_exit
  [ "$session_status" -eq 0 ] || session_fail "with XDG_DATA_HOME=$ignored the program ended with status $session_status"
done

# With XDG_DATA_HOME set, the data folder is under it; a Help.chm the user
# keeps there as a file of their own stays.
xdg="$session_dir/xdg data"
mkdir -p "$xdg/carbook"
echo "my own help" >"$xdg/carbook/Help.chm"
HOME="$home" XDG_DATA_HOME="$xdg" session_run / "$launcher"
session_window "Carbook v 1.0"
[ -d "$xdg/carbook/datas" ] || session_fail "the launcher made no $xdg/carbook/datas"
[ "$(cat "$xdg/carbook/Help.chm")" = "my own help" ] || session_fail "the launcher replaced the user's Help.chm"
[ "$(readlink "/proc/$session_pid/cwd")" = "$xdg/carbook" ] || session_fail "the program runs in $(readlink "/proc/$session_pid/cwd")"
session_keys "$session_window_id" Escape
session_wait_exit
[ "$session_status" -eq 0 ] || session_fail "the program ended with status $session_status"

# The Debian package holds the same files, for /usr.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$session_dir/package" >/dev/null ||
  session_fail "cpack -G DEB failed"
deb="$(ls "$session_dir"/package/carbook_*.deb)"
packaged="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort)"
[ "$packaged" = "$tree" ] || session_fail "the package holds
$packaged"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/org.carbook.Carbook.desktop |
  grep -qx 'Exec="/usr/libexec/carbook/carbook-launch"' || session_fail "the packaged desktop entry does not run /usr/libexec/carbook/carbook-launch"
# libpq is loaded only when a server is used, so the programs do not name it
# and the package depends on it itself.
if [ "$server" = ON ]; then
  for program in carbook carbook-tool; do
    ! readelf -d "$build/bin/$program" | grep -q 'libpq' ||
      session_fail "$program is linked with libpq, which every start would then map"
  done
  dpkg-deb -f "$deb" Depends | grep -q 'libpq5' || session_fail "the package does not depend on libpq5"
fi
# Debian's own checks: stripped programs, compressed man pages, the
# copyright file and the changelog among them.
command -v lintian >/dev/null || session_fail "lintian is not installed (scripts/install-deps.sh installs it)"
lintian --fail-on error "$deb" >"$session_dir/lintian.log" 2>&1 || session_fail "lintian: $(cat "$session_dir/lintian.log")"
echo "installed tree, icons, validators, launcher, window class and icons, and Debian package checked"
