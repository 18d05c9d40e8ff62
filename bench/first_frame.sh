#!/usr/bin/env bash
# Time to the first frame shown: the game against bare_sdl, on a private Xvfb, with the default
# renderer and with SDL_RENDER_DRIVER=software. first_frame_probe.so ends each run right after
# its first present, so hyperfine's wall time is exec to first frame. Prints the medians.
#   bench/first_frame.sh [RUNS]        (needs Xvfb, hyperfine, python3; a built build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
probe=$PWD/build/bench/first_frame_probe.so bare=$PWD/build/bench/bare_sdl game=$PWD/build/pitchquiz
work=$(mktemp -d) xpid=
trap 'kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xpid=$!
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
data=$work/data
LD_PRELOAD=$probe "$game" --data-dir "$data" 2>/dev/null || true  # the data dir's first run makes its files
# The window at the bare program's size (it would open as large as the display holds).
printf 'x 0\ny 0\nwidth 540\nheight 960\nfullscreen 0\n' >"$data/window.txt"
hyperfine -N -w 2 -r "$runs" --export-json "$work/times.json" \
  "env LD_PRELOAD=$probe $bare" "env LD_PRELOAD=$probe $game --data-dir $data" \
  "env SDL_RENDER_DRIVER=software LD_PRELOAD=$probe $bare" \
  "env SDL_RENDER_DRIVER=software LD_PRELOAD=$probe $game --data-dir $data" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
r = [x["median"] * 1000 for x in json.load(open(sys.argv[1]))["results"]]
print("default renderer:  bare_sdl %.0f ms, pitchquiz %.0f ms, ratio %.2f" % (r[0], r[1], r[1] / r[0]))
print("software renderer: bare_sdl %.0f ms, pitchquiz %.0f ms, ratio %.2f" % (r[2], r[3], r[3] / r[2]))
PY
