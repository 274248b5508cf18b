#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each in its own build folder:
#   build-asan  every test under AddressSanitizer + UndefinedBehaviorSanitizer
#               (with the float-to-integer overflow check, which GCC leaves out
#               of "undefined")
#   build-tsan  under ThreadSanitizer, every test of the map library (its
#               render pool, buffered, shape and raster layers among them) and
#               the core's thread pools, HTTP and main-thread hand-over tests,
#               the web-service client's abandon tests, and every test of the
#               Open dialog (its sign-in, listing and download requests, the
#               package's check on its worker) (only trvcore_tests,
#               geopane_tests, skykit_tests and forecastdesk_tests are built)
# Any finding fails the run. JOBS sets the parallel jobs (default: all cores).
# Usage: tools/run-sanitizers.sh [asan|tsan]...   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh

jobs="${JOBS:-$(nproc)}"
supp="$PWD/tools/sanitizers"
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(asan tsan)

# -O1 keeps the tests fast enough; the frame pointers and the symbol tables
# keep the reports' stacks readable without the cost of debug information
# (TRV_SANITIZE_FLAGS="-O1 -g" brings file and line numbers back).
common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=${TRV_SANITIZE_FLAGS:--O1}"
        -DTRV_BUILD_BENCHMARKS=OFF -DTRV_HEADER_CHECKS=OFF)

timed() {
  local label="$1"; shift
  local start=$SECONDS
  "$@"
  echo "== $label: $((SECONDS - start)) s"
}

for config in "${configs[@]}"; do
  case "$config" in
  asan)
    export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:suppressions=$supp/asan.supp"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
    timed "asan configure" cmake -S . -B build-asan "${common[@]}" -DTRV_SANITIZE=address,undefined,float-cast-overflow
    timed "asan build" cmake --build build-asan --parallel "$jobs"
    timed "asan tests" ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 900
    ;;
  tsan)
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
    timed "tsan configure" cmake -S . -B build-tsan "${common[@]}" -DTRV_SANITIZE=thread
    timed "tsan build" cmake --build build-tsan --parallel "$jobs" --target trvcore_tests geopane_tests \
      skykit_tests forecastdesk_tests
    export QT_QPA_PLATFORM=offscreen
    timed "tsan map library tests" ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" \
      --timeout 900 -L '^geopane_tests$'
    timed "tsan core thread tests" ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" \
      --timeout 900 -L '^trvcore_tests$' \
      -R '^(ThreadPool|BackgroundPool[A-Za-z]*|MainThread|CancellationToken|HttpRequest[A-Za-z]*|HttpMethodTest|HttpParamEncode|NetworkMessage[A-Za-z]*|ProxySettingsTest)\.'
    timed "tsan service abandon tests" ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" \
      --timeout 900 -L '^skykit_tests$' -R '^Schemes/ServiceClient\.(AnAbandoned|CallbacksArrive)[A-Za-z]*/'
    timed "tsan open dialog tests" ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" \
      --timeout 900 -L '^forecastdesk_tests$' -R '^OpenFormTest\.'
    ;;
  *)
    echo "unknown configuration: $config (asan or tsan)" >&2
    exit 2
    ;;
  esac
done
