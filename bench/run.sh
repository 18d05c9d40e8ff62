#!/usr/bin/env bash
# Reruns every figure of bench/README.md: the micro-benchmarks (libbenchmark), then the
# whole-process figures beside the bare SDL2 program (bench/whole_process.py), then the window's
# memory over many questions (bench/window_memory.py). Results land in BUILD/bench/micro.json,
# BUILD/bench/whole_process.json and BUILD/bench/window_memory.json.
#   bench/run.sh                 BUILD=build by default
#   BARE=... PROBE=... bench/run.sh   another bare program or first-frame probe
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
targets=(pitchquiz pq_bench bench_photos)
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

# The first frame on both paths in interleaved pairs, each against the bare program on its path.
bench/first_frame.sh 31 | tee "$build/bench/first_frame.txt"

# The window over many questions (10 minutes for 200); QUESTIONS=40 for a shorter look.
python3 bench/window_memory.py --build "$build" --questions "${QUESTIONS:-200}" --out "$build/bench/window_memory.json"

# The pack builder against convert, and the content check (the photos are made once into a cache).
bench/make_pack.sh 5 | tee "$build/bench/make_pack.txt"

# The publisher's report over a million events.
bench/report_bench.sh 3 | tee "$build/bench/report.txt"

# The browser build beside a bare SDL2 page (build-web/bench/web.json); WEB=0 leaves it out.
if [ "${WEB:-1}" != 0 ]; then
  scripts/web/build.sh
  bench/web/build_bare.sh
  node bench/web/web_bench.js 7 "${QUESTIONS_WEB:-100}"
fi
