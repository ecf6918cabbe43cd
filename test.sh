#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test through CTest;
# then the same tests (but the real window's) under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz harness for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCARBOOK_WERROR=ON -DCARBOOK_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 600)

# Any sanitizer report fails the test that provoked it.
scripts/sanitize-build.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The cross-build is the same in both builds; it runs once, above.
(cd build-asan && ctest --output-on-failure -j"$(nproc)" --timeout 600 -E '^win32_')

./fuzz.sh 20
