#!/usr/bin/env bash
# CPU cost of the game's window on the menu against a plain SDL2 program redrawing a shot of the
# same menu, both under Xvfb. Each run is sampled over SECONDS seconds once the menu shows (CPU time
# of the process from /proc, in % of one core); prints every run and the medians. WARMUP (seconds
# after launch before sampling, default 3) lets a scene settle first. Four programs: the game as
# it chooses to draw (under Xvfb, OpenGL is Mesa's llvmpipe, so the software renderer on the
# window's surface, drawing only what changed), the game made to draw through OpenGL
# (SDL_RENDER_DRIVER=opengl: the whole frame every display frame), the bare program with SDL's
# default renderer, and the bare program with SDL's software renderer on the window's surface
# (SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0: whole frames, no GL).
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

game=() gl=() bare=() baresurface=()
for ((i = 0; i < runs; i++)); do
  # The window at the bare program's size (it would open as large as the display holds).
  for d in "$data/w$i" "$data/g$i"; do
    mkdir -p "$d"
    printf 'x 0\ny 0\nwidth 540\nheight 960\nfullscreen 0\n' >"$d/window.txt"
  done
  game+=("$(sample "$build/pitchquiz" --data-dir "$data/w$i" --scenes "$scenes" --seed 1)")
  gl+=("$(sample env SDL_RENDER_DRIVER=opengl "$build/pitchquiz" --data-dir "$data/g$i" --scenes "$scenes" --seed 1)")
  bare+=("$(sample "$build/bench/bare_sdl_frame" "$data/menu.png")")
  baresurface+=("$(sample env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    "$build/bench/bare_sdl_frame" "$data/menu.png")")
done
report() {  # label values...
  local label=$1; shift
  echo "$label $* median $(printf '%s\n' "$@" | median) % of a core"
}
report "game window:                 " "${game[@]}"
report "game window through OpenGL:  " "${gl[@]}"
report "bare SDL2:                   " "${bare[@]}"
report "bare SDL2, software, surface:" "${baresurface[@]}"
