#!/usr/bin/env bash
# Builds and runs every benchmark in bench/, each beside its anchor, and
# prints their closing tables. Each program interleaves its runs and prints
# medians with their spread and the ratio to the anchor; on a loaded machine
# only those ratios mean much.
#
#   tools/run-benchmarks.sh [build folder]      (default: build)
#
# BENCH_CPU=7 pins every run to that core (taskset), e.g. one that no build
# uses. JOBS sets the build's parallel jobs (default: all cores). Start-up is
# measured under Xvfb (xvfb-run, installed by tools/setup-debian.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
pin=()
if [ -n "${BENCH_CPU:-}" ]; then pin=(taskset -c "$BENCH_CPU"); fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(bench_[a-z_]*\): phony$/\1/p' | grep -v _autogen | sort -u)
# shellcheck disable=SC2086
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target forecastdesk $targets

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
python3 tools/sk_sample_data.py --out "$data/demo" --natural-earth auto > /dev/null
python3 tools/sk_sample_data.py --out "$data/fine" --res 0.05 --only-forecast > /dev/null

run() {
  echo
  echo "==== $*"
  "${pin[@]}" "$@"
}
for bench in colour_calc netcdf_read interpolate shapefile report_build month_step xml_step; do
  run "$build/bin/bench_$bench"
done
run "$build/bin/bench_interpolate" --fresh-process=9
if [ -x "$build/bin/bench_shape_render" ]; then
  run "$build/bin/bench_shape_render"
else
  echo "==== bench_shape_render is not built (no GDAL development files)"
fi
run env SK_BENCH_PACKAGE="$data/fine/forecasts/NZ_E2.201311.skpkg" "$build/bin/bench_package_read"
run python3 bench/compare_zipfile.py --build "$build"
run env SK_BENCH_DATA="$data/demo" "$build/bin/bench_viewer_road"
run env SK_BENCH_DATA="$data/demo" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$build/bin/bench_viewer_road" --first-open=9
run xvfb-run -a -s "-screen 0 1920x1080x24" python3 bench/startup.py --build "$build"
