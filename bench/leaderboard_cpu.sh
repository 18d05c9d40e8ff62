#!/usr/bin/env bash
# CPU cost of the game's window while the leaderboard display is up, under Xvfb: the menu's
# leaderboard button is clicked twice (the first press signs in, the second opens the display),
# then the process is sampled over SECONDS seconds (CPU time from /proc, in % of one core), and
# over the same time on the menu just before. Prints every run and the medians.
#
#   [SCENES=DIR] bench/leaderboard_cpu.sh [RUNS] [SECONDS] [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
seconds=${2:-5}
binary=${3:-build/pitchquiz}
command -v xdotool >/dev/null || { echo "leaderboard_cpu: needs xdotool" >&2; exit 1; }
display=:$((90 + RANDOM % 100))

Xvfb "$display" -screen 0 720x1280x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
data=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy

ticks=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
percent() { echo "scale=1; 100 * ($2 - $1) / $ticks / $seconds" | bc; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

menu=() board=()
for ((i = 0; i < runs; i++)); do
  "$binary" --data-dir "$data/w$i" --seed 1 ${SCENES:+--scenes "$SCENES"} >/dev/null 2>&1 &
  pid=$!
  sleep 4
  wid=$(xdotool search --pid "$pid" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The leaderboard button's centre (540, 1240 on the 1080x1920 canvas), letterboxed.
  read -r x y < <(python3 -c "s=min($WIDTH/1080,$HEIGHT/1920); print(int(($WIDTH-1080*s)/2+540*s), int(($HEIGHT-1920*s)/2+1240*s))")
  a=$(cpu_of "$pid"); sleep "$seconds"; b=$(cpu_of "$pid")
  menu+=("$(percent "$a" "$b")")
  xdotool mousemove --window "$wid" "$x" "$y" click 1; sleep 1
  xdotool mousemove --window "$wid" "$x" "$y" click 1; sleep 2
  a=$(cpu_of "$pid"); sleep "$seconds"; b=$(cpu_of "$pid")
  board+=("$(percent "$a" "$b")")
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
done
echo "menu:        ${menu[*]}  median $(printf '%s\n' "${menu[@]}" | median) % of a core"
echo "leaderboard: ${board[*]}  median $(printf '%s\n' "${board[@]}" | median) % of a core"
