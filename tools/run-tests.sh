#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# JOBS sets the parallel jobs of the build and the tests (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600
