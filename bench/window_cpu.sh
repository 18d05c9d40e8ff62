#!/usr/bin/env bash
# CPU cost of the game's window on the menu against a plain SDL2 program redrawing a shot of the
# same menu, both under Xvfb. Each run is sampled over SECONDS seconds once the menu shows (CPU time
# of the process from /proc, in % of one core); prints every run and the medians. WARMUP (seconds
# after launch before sampling, default 3) lets a scene settle first.
#
#   bench/window_cpu.sh [RUNS] [SECONDS] [SCENES_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
seconds=${2:-10}
scenes=${3:-assets/scenes}
build=build
display=:$((90 + RANDOM % 100))

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display

data=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
printf 'advance 3\nshot %s/menu.png\n' "$data" | "$build/pitchquiz" --headless --script - --data-dir "$data/h" \
  --scenes "$scenes" --seed 1 >/dev/null

ticks=$(getconf CLK_TCK)
cpu_of() {  # pid -> utime+stime in ticks
  awk '{print $14 + $15}' "/proc/$1/stat"
}
warmup=${WARMUP:-3}
sample() {  # command... -> % of one core over $seconds, starting $warmup s after launch
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$warmup"
  local a; a=$(cpu_of "$pid")
  sleep "$seconds"
  local b; b=$(cpu_of "$pid")
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  echo "scale=1; 100 * ($b - $a) / $ticks / $seconds" | bc
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

game=() bare=()
for ((i = 0; i < runs; i++)); do
  game+=("$(sample "$build/pitchquiz" --data-dir "$data/w$i" --scenes "$scenes" --seed 1)")
  bare+=("$(sample "$build/bench/bare_sdl_frame" "$data/menu.png")")
done
echo "game window: ${game[*]}  median $(printf '%s\n' "${game[@]}" | median) % of a core"
echo "bare SDL2:   ${bare[*]}  median $(printf '%s\n' "${bare[@]}" | median) % of a core"
