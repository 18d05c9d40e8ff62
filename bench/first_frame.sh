#!/usr/bin/env bash
# Time to the first frame shown: the game against bare_sdl, on a private Xvfb, on both paths, each
# against a bare program that takes the same path:
#   default   both as they start with nothing set (the bare program on SDL's default renderer,
#             OpenGL through Mesa's llvmpipe here; the game as it decides, platform/sdl/gl_verdict.h)
#   software  SDL_RENDER_DRIVER=software for both, and for the bare program also
#             SDL_FRAMEBUFFER_ACCELERATION=0: the window's surface as it is, no OpenGL test (SDL
#             otherwise tries an OpenGL texture for the surface; the game asks for the same)
# first_frame_probe.so ends each run right after its first present, so a run's wall time is exec
# to first frame. The two programs run in interleaved pairs (game, bare, game, bare...) after
# warm-ups, and the ratio is taken pair by pair: a pair sees the same machine. Prints the medians
# of both and the min / median / max of the per-pair ratios.
#   bench/first_frame.sh [PAIRS]       (needs Xvfb, python3; a built build/)
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-21}
probe=$PWD/build/bench/first_frame_probe.so bare=$PWD/build/bench/bare_sdl game=${GAME:-$PWD/build/pitchquiz}
work=$(mktemp -d) xpid=
trap 'kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xpid=$!
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
data=$work/data
# The game's files made by a first run (the first frame comes before the game is made: a window's
# first frame alone would make none).
printf 'advance 1\n' >"$work/script"
"$game" --headless --data-dir "$data" --script "$work/script" >/dev/null
# The window at the bare program's size (it would open as large as the display holds).
printf 'x 0\ny 0\nwidth 540\nheight 960\nfullscreen 0\n' >"$data/window.txt"
python3 - "$pairs" "$probe" "$bare" "$game" "$data" <<'PY'
import os, statistics, subprocess, sys, time
pairs, probe, bare, game, data = int(sys.argv[1]), *sys.argv[2:]
def run(argv, extra):
    env = dict(os.environ, LD_PRELOAD=probe, **extra)
    start = time.perf_counter()
    subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000
paths = [("default renderer", {}, {}),
         ("software renderer", {"SDL_RENDER_DRIVER": "software"},
          {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"})]
for name, game_env, bare_env in paths:
    for _ in range(3):  # warm-ups, not counted
        run([game, "--data-dir", data], game_env), run([bare], bare_env)
    games, bares = [], []
    for _ in range(pairs):
        games.append(run([game, "--data-dir", data], game_env))
        bares.append(run([bare], bare_env))
    ratios = sorted(g / b for g, b in zip(games, bares))
    print("%-18s pitchquiz %.1f ms, bare_sdl %.1f ms (medians of %d); ratio per pair min %.2f, median %.2f, max %.2f"
          % (name + ":", statistics.median(games), statistics.median(bares), pairs, ratios[0],
             statistics.median(ratios), ratios[-1]))
PY
