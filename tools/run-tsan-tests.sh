#!/usr/bin/env bash
# Builds the map library's tests with ThreadSanitizer in build-tsan and runs
# them (the background rendering of map layers is what it checks). Qt's own
# thread pool is not instrumented: tools/tsan-qt.supp names only Qt frames.
# Usage: tools/run-tsan-tests.sh [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
FLAGS="-fsanitize=thread"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$FLAGS"
cmake --build build-tsan --parallel "${JOBS:-$(nproc)}" --target geopane_tests
TSAN_OPTIONS="suppressions=$PWD/tools/tsan-qt.supp halt_on_error=1" QT_QPA_PLATFORM=offscreen \
  build-tsan/bin/geopane_tests --gtest_filter="${1:-*}"
