#!/usr/bin/env bash
# Runs every fuzz target of BUILD (default build-fuzz/) for a bounded time from its seeds in fuzz/corpus/<target>/,
# two at a time (or JOBS). New inputs go to BUILD/corpus/<target>/, never into the committed
# seeds; a crash, a hang, a leak or a sanitizer report fails the run and its input is kept as
# BUILD/artifacts/<target>-crash-*.
#   fuzz/run.sh [SECONDS]        default 15 s a target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
jobs=${JOBS:-2}
build=${BUILD:-build-fuzz}
mkdir -p "$build/artifacts"

run_one() {
  local t=$1
  mkdir -p "$build/corpus/$t"
  if "$build/fuzz/fuzz_$t" "$build/corpus/$t" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=5 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" >"$build/$t.log" 2>&1; then
    echo "fuzz $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$') runs, no fault"
  else
    echo "fuzz $t: FAULT (see $build/$t.log)"
    grep -m5 -E 'ERROR|broken:|SUMMARY|Test unit written' "$build/$t.log" || true
    return 1
  fi
}

targets=()
for exe in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
((${#targets[@]})) || { echo "fuzz: no targets in $build/fuzz (build them first)"; exit 1; }

failed=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
