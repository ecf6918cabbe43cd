#!/usr/bin/env bash
# The second build, in build-asan/: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the libFuzzer harnesses. The real window
# (wxWidgets) is left out of it; the store, the text, the dialog framework,
# the windows on the headless backend and carbook-tool are all in.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
CC="$llvm_bin/clang" CXX="$llvm_bin/clang++" configure -S . -B build-asan -DCARBOOK_SANITIZE=ON -DCARBOOK_FUZZ=ON \
  -DCARBOOK_GUI=OFF
cmake --build build-asan -j"$jobs"
