# What the build and test scripts share. Sourced.
#   jobs                  parallel jobs for builds and test runs: the cores,
#                         at most 8, so a large machine shared with others
#                         is not taken whole
#   llvm_version          the LLVM release of the sanitizer build and the
#                         fuzzers (its packages are in install-deps.sh)
#   llvm_bin              the folder of that release's tools
#   configure ARGS...     cmake ARGS, showing what it says but its "-- "
#                         progress lines: warnings and errors stay in view

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
llvm_version=14
llvm_bin=/usr/lib/llvm-$llvm_version/bin

configure() {
  local out
  if ! out=$(cmake "$@" 2>&1); then
    printf '%s\n' "$out" >&2
    return 1
  fi
  grep -v -e '^-- ' <<<"$out" || true
}
