#!/usr/bin/env bash
# The publisher's report over a million events (bench/README.md): the sample installs played
# (scripts/sample_events.py, unless BUILD/sample-events is there), the million made of them
# (bench/report_events.py), then ROUNDS runs of --report under /usr/bin/time -v, each line its
# wall time and peak resident size.
#   bench/report_bench.sh [ROUNDS]      BUILD=build by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
rounds=${1:-3}
[ -d "$build/sample-events/events" ] || python3 scripts/sample_events.py --binary "$build/pitchquiz" --out "$build/sample-events"
[ -f "$build/bench-events.jsonl" ] ||
  python3 bench/report_events.py --exports "$build/sample-events/events" --out "$build/bench-events.jsonl"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$rounds"); do
  /usr/bin/time -v "$build/pitchquiz" --report "$build/bench-events.jsonl" 2>"$build/bench/report_time.txt" >/dev/null
  echo "round $i: $(grep 'Elapsed' "$build/bench/report_time.txt" | awk '{print $NF}') wall," \
       "$(grep 'Maximum resident' "$build/bench/report_time.txt" | awk '{print $NF}') KB peak"
done
