# What the scripts that build a library for Windows from Debian's source
# share. Sourced after common.sh by build-*-mingw.sh, which set `builder` to
# their own name first.
#
#   mingw_prefix PREFIX         ends the script at once when PREFIX holds a
#                               finished build; else makes PREFIX and its
#                               source cache PREFIX.src and marks them as
#                               this builder's (a folder of other files is
#                               refused, never emptied); sets prefix (made
#                               absolute) and src_root
#   debian_source PACKAGE       the folder of PACKAGE's source in src_root,
#                               fetched and unpacked once; sets source_dir
#   mingw_clear_prefix PREFIX   empties PREFIX but for the builder's mark
#   quiet LOG COMMAND...        runs COMMAND into LOG; on failure shows its
#                               end and fails

mingw_host=x86_64-w64-mingw32
mingw_mark=.made-by-$builder

mingw_refuse_foreign() {
  if [ -e "$1" ] && [ ! -e "$1/$mingw_mark" ] && [ -n "$(ls -A "$1" 2>/dev/null)" ]; then
    echo "$builder: $1 holds files this script did not make; choose another PREFIX" >&2
    exit 1
  fi
}

mingw_prefix() {
  prefix=$(realpath -m "$1")
  [ ! -f "$prefix/.complete" ] || exit 0
  src_root=$prefix.src
  mingw_refuse_foreign "$src_root"
  mingw_refuse_foreign "$prefix"
  local dir
  for dir in "$src_root" "$prefix"; do
    mkdir -p "$dir"
    touch "$dir/$mingw_mark"
  done
}

mingw_clear_prefix() {
  find "$1" -mindepth 1 -maxdepth 1 ! -name "$mingw_mark" -exec rm -rf {} +
}

quiet() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    return 1
  }
}

mingw_sudo=""
[ "$(id -u)" -eq 0 ] || mingw_sudo="sudo"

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
  printf '%s\n' "$entries" | $mingw_sudo tee "$list" >/dev/null
  $mingw_sudo apt-get update -qq
}

mingw_find_source() {
  source_dir=$(find "$src_root" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
}

# The newest version the lists name comes first; when the archive does not
# serve its files (a suite's lists can name a release its pool has not got),
# the next older one is taken. Each try unpacks in a folder of its own, so
# only a whole source ever stands in src_root.
debian_source() {
  local package=$1 version fetch=$src_root/fetch unpacked
  mingw_find_source "$package"
  [ -n "$source_dir" ] && return 0
  add_deb_src
  for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -u -r -V); do
    rm -rf "$fetch"
    mkdir "$fetch"
    if (cd "$fetch" && apt-get source -qq "$package=$version") >"$src_root/fetch.log" 2>&1; then
      unpacked=$(find "$fetch" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
      if [ -n "$unpacked" ]; then
        mv "$unpacked" "$src_root/"
        rm -rf "$fetch"
        mingw_find_source "$package"
        return 0
      fi
    fi
  done
  echo "$builder: no version of Debian's $package source could be fetched" >&2
  cat "$src_root/fetch.log" >&2
  return 1
}
