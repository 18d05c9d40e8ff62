#!/usr/bin/env bash
# Reruns every figure of bench/README.md: the micro-benchmarks (libbenchmark), then the
# whole-process figures beside the bare SDL2 program (bench/whole_process.py). Results land in
# BUILD/bench/micro.json and BUILD/bench/whole_process.json.
#   bench/run.sh                 BUILD=build by default
#   BARE=... PROBE=... bench/run.sh   another bare program or first-frame probe
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
targets=(pitchquiz pq_bench)
# The yardstick and the probe, where this tree builds them.
for t in bare_sdl first_frame_probe; do
  cmake --build "$build" --target help | grep -q "^$t:" && targets+=("$t")
done
cmake --build "$build" -j 8 --target "${targets[@]}"

"$build/bench/pq_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$build/bench/micro.json" --benchmark_out_format=json

args=(--build "$build" --out "$build/bench/whole_process.json")
[ -n "${BARE:-}" ] && args+=(--bare "$BARE")
[ -n "${PROBE:-}" ] && args+=(--probe "$PROBE")
python3 bench/whole_process.py "${args[@]}"
