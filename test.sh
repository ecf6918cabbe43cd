#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test through CTest;
# then the same tests (but the real window's) under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz harness for a bounded time.
#   ./test.sh [--windows]
# --windows then builds wxWidgets and libpq for Windows once (cached in
# build/wx-mingw and build/libpq-mingw), carbook.exe, carbook-tool.exe, the
# test programs, the zip and the installer for Windows, and runs them under
# wine.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
windows=0
for arg in "$@"; do
  case "$arg" in
    --windows) windows=1 ;;
    *) echo "usage: ./test.sh [--windows]" >&2; exit 2 ;;
  esac
done
if [ "$windows" -eq 1 ]; then scripts/install-deps.sh --windows; else scripts/install-deps.sh; fi
# A build without libpq leaves out the server backend's tests, and with them
# their throwaway server: a run of such a build is refused, not passed.
has_server_tests() {
  (cd "$1" && ctest -N -R '^pg_server_start$') | grep -q '^Total Tests: 1$' ||
    { echo "test.sh: $1 has no PostgreSQL server backend (libpq not found)" >&2; exit 1; }
}
# The same build folder and settings as ./run.sh, with the tests in.
configure -S . -B build -DCARBOOK_WERROR=ON -DCARBOOK_TESTS=ON
has_server_tests build
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

# Any sanitizer report fails the test that provoked it.
scripts/sanitize-build.sh
has_server_tests build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export ASAN_SYMBOLIZER_PATH="$llvm_bin/llvm-symbolizer"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The memory bound runs on its own with ASan's quarantine off: ASan keeps up
# to 256 MB of freed memory back on purpose, which is not the program's.
memory_bound='^Reliability\.DumpAndSelectStreamRowsInBoundedMemory$'
(cd build-asan && ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=0" \
  ctest --output-on-failure --timeout 600 -R "$memory_bound")
# Left out of the sanitizer run, both run in the plain build above:
# - win32_*: the cross-build is the same in both builds;
# - the descriptor-limit tests: UBSan probes memory through a pipe at each
#   new virtual call, and with no descriptor left it takes a sound call for
#   a bad one.
fd_limits='^ReasonsTest\.TheSystemsReasons$|^Reliability\.TheSystemsReasonIsPrinted$|^Check\.ATableThatCannotBeOpenedIsReportedWithTheSystemsReason$'
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 600 -E "^win32_|$fd_limits|$memory_bound")

./fuzz.sh 20

# The figures of this run.
grep -h '^stress:' build/Testing/Temporary/LastTest.log build-asan/Testing/Temporary/LastTest.log || true
[ "$windows" -eq 1 ] || exit 0

scripts/build-wx-mingw.sh build/wx-mingw
scripts/build-libpq-mingw.sh build/libpq-mingw
configure -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCARBOOK_WERROR=ON -DCARBOOK_TESTS=ON \
  -DCARBOOK_WX_PREFIX="$PWD/build/wx-mingw" -DCARBOOK_LIBPQ_PREFIX="$PWD/build/libpq-mingw" \
  -DCARBOOK_LINUX_TOOL="$PWD/build/bin/carbook-tool"
cmake --build build/win64 -j"$jobs"
(cd build/win64 && ctest --output-on-failure -j"$jobs" --timeout 600)
