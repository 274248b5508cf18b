#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, coverage plus
# AddressSanitizer and UndefinedBehaviorSanitizer), writes the seed corpus
# and runs every target for a while.
#
#   tools/run-fuzzers.sh [seconds per target] [target...]
#
# The default of 5 seconds is CI's short run; "tools/run-fuzzers.sh 600" runs
# each target ten minutes. PARALLEL targets run at once (default 1), JOBS sets
# the build's parallel jobs. A target's own libFuzzer options, one a line in
# fuzz/fuzz_<target>.options, follow the defaults below and win over them.
# The package target is also seeded with the project's reproducer packages
# (TRV_REPRO_DIR, else the folder shared/repro beside this clone or in
# /work, when one exists), and every target that reads XML with the XML
# step's reproducers and generator there (fuzz/xml-seeds.py). Corpora grow in build-fuzz/corpus/<target>;
# a finding stops its target, leaves crash-*/leak-*/timeout-* files in
# build-fuzz/findings/<target>/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh

seconds="${1:-5}"
shift || true
jobs="${JOBS:-$(nproc)}"
parallel="${PARALLEL:-1}"
out=build-fuzz

CXX=clang++-14 CC=clang-14 cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=${TRV_SANITIZE_FLAGS:--O1}" \
  -DTRV_BUILD_FUZZERS=ON -DTRV_BUILD_TESTS=OFF -DTRV_BUILD_BENCHMARKS=OFF -DTRV_HEADER_CHECKS=OFF \
  -DTRV_SANITIZE=address,undefined >/dev/null
cmake --build "$out" --parallel "$jobs" --target fuzzers

rm -rf "$out/seeds"
"$out/bin/seed_writer" "$out/seeds"
bash fuzz/sample-seeds.sh "$out/seeds"
for repro in "${TRV_REPRO_DIR:-}" ../shared/repro /work/shared/repro; do
  if [ -n "$repro" ] && compgen -G "$repro/*.skpkg" >/dev/null; then
    for f in "$repro"/*.skpkg; do cp "$f" "$out/seeds/package/repro-$(basename "$f")"; done
    # Every target that reads XML: the XML step's reproducers and generator.
    if [ -f "$repro/mk_xml_amplifiers.py" ]; then python3 fuzz/xml-seeds.py "$out/seeds" "$repro"; fi
    break
  fi
done

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$out"/bin/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local name="$1"
  local corpus="$out/corpus/$name" findings="$out/findings/$name"
  mkdir -p "$corpus" "$findings"
  local own=()
  if [ -f "fuzz/fuzz_$name.options" ]; then
    mapfile -t own < <(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "fuzz/fuzz_$name.options")
  fi
  local rc=0
  "$out/bin/fuzz_$name" "$corpus" "$out/seeds/$name" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len=65536 "${own[@]}" -artifact_prefix="$findings/" -print_final_stats=1 \
    >"$out/findings/$name.log" 2>&1 || rc=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/findings/$name.log" | grep -o '[0-9]*$' || echo "?")
  if [ $rc -eq 0 ]; then
    echo "fuzz_$name: ${execs} runs, no finding"
  else
    echo "fuzz_$name: FINDING after ${execs} runs (exit $rc), see $out/findings/$name.log"
    tail -n 40 "$out/findings/$name.log"
  fi
  return $rc
}

failed=0
running=0
pids=()
names=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    running=$((running - 1))
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
