#!/usr/bin/env bash
# Times GDAL/OGR on the files of bench_shapefile, beside our own loader.
# Usage: bench/compare_ogr.sh [build folder]   (default: build)
# Needs gdal-bin (installed by tools/setup-debian.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

echo "== our loader (files written to $data)"
TRV_BENCH_DATA_DIR="$data" "$build/bin/bench_shapefile" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true

seconds() { # runs a command three times, prints the best wall time
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    t1=$(date +%s.%N)
    local t
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  printf '%.3f s' "$best"
}

for stem in points polygons; do
  echo "== OGR on $stem"
  echo "ogrinfo -al -so (summary only):      $(seconds ogrinfo -ro -al -so "$data/$stem.shp")"
  echo "ogr2ogr -f Memory (full read):       $(seconds ogr2ogr -f Memory "$data/mem" "$data/$stem.shp")"
done
