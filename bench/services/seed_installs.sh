#!/usr/bin/env bash
# Many installs of the game playing headless against the real server, each answering a few
# questions right so that it reports real bests (one question at a time, as the game does), then
# the leaderboard display of one more install among them: in English, in Turkish, and offline
# with the server stopped. A PostgreSQL cluster and the server of their own, on 127.0.0.1.
#   bench/services/seed_installs.sh [N] [OUT]   N installs (default 40), the pictures in OUT
#                                               (default build/shots/online); BUILD=build
set -euo pipefail
cd "$(dirname "$0")/../.."
n=${1:-40}
out=$(realpath -m "${2:-build/shots/online}")
build=${BUILD:-build}
port=18460
services=http://127.0.0.1:$port
cmake --build "$build" -j3 --target pitchquiz pitchquiz-services >/dev/null
mkdir -p "$out"
. bench/services/temp_cluster.sh
pqs_make_dir pqs-seed
url=$(server/local_cluster.sh start "$dir/pg" 55450)
# The server as the README starts it: its own limits and its 2 s between two bests of a player.
PITCHQUIZ_SERVICES_DATABASE_URL="$url" PITCHQUIZ_SERVICES_LISTEN=127.0.0.1:$port \
  "$build/server/pitchquiz-services" 2>"$dir/server.log" &
server_pid=$!
pqs_pids+=("$server_pid")
for _ in $(seq 100); do curl -sf "$services/v1/health" >/dev/null && break; sleep 0.1; done

# One game: the menu, RIGHT questions answered right, one wrong (the game ends), then the game in
# real time until everything it has is on the server (`online settle`).
play_script() {
  local right=$1
  printf 'advance 2.2\ntap ButtonStart\nadvance 1.2\n'
  for _ in $(seq "$right"); do printf 'answer right\nadvance 1.5\ntap ButtonNext\nadvance 1.1\n'; done
  printf 'answer wrong\nadvance 3\nonline settle 120\n'
}
game() {  # DATA SCRIPT LOG [ARGS...]
  local data=$1 script=$2 log=$3
  shift 3
  "$build/pitchquiz" --headless --script "$script" --data-dir "$data" "$@" >"$log" 2>&1
}

echo "seed: $n installs playing against $services"
pids=()
for k in $(seq "$n"); do
  right=$(( (k * 7) % 17 + 1 ))  # 1..17, spread over the installs
  play_script "$right" >"$dir/play-$k.txt"
  game "$dir/install-$k" "$dir/play-$k.txt" "$dir/play-$k.log" --services "$services" &
  pids+=($!)
done
failed=0
for k in $(seq "$n"); do
  wait "${pids[$((k - 1))]}" || { failed=$((failed + 1)); echo "seed: install $k failed: $(tail -1 "$dir/play-$k.log")" >&2; }
done
[ "$failed" -eq 0 ] || exit 1

# The one whose display is shot: a middling best, so that players stand above and below it.
play_script 6 >"$dir/play-me.txt"
game "$dir/me" "$dir/play-me.txt" "$dir/play-me.log" --services "$services"
echo "seed: $(psql -X -At "$url" -c "SELECT count(*) || ' players with a best, ' || sum(best) || ' questions right in all, from '
  || min(best) || ' to ' || max(best) FROM scores")"
echo "seed: $(grep -c ' 422 ' "$dir/server.log" || true) score reports refused as too soon, $(grep -c 'POST /v1/scores 200' "$dir/server.log") taken"

# The display: opened from the menu, the world's answer waited for, then drawn.
shot() {  # NAME LANG [ARGS...]
  local name=$1 lang=$2
  shift 2
  printf 'advance 2.2\ntap ButtonLeaderboard\n%s\nadvance 0.5\nshot %s\n' "${WAIT:-online settle 30}" "$out/$name.png" >"$dir/shot-$name.txt"
  game "$dir/me" "$dir/shot-$name.txt" "$dir/shot-$name.log" --lang "$lang" "$@" || { cat "$dir/shot-$name.log" >&2; exit 1; }
  echo "seed: $out/$name.png ($(grep -m1 ' online board' "$dir/shot-$name.log" | sed 's/.* online //' || echo 'no board'))"
}
shot leaderboard-online-en en --services "$services"
shot leaderboard-online-tr tr --services "$services"
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=
# No server: the first try fails at once, and the display says so (a few seconds of real time).
WAIT="online wait 3" shot leaderboard-offline-en en --services "$services"
WAIT="online wait 3" shot leaderboard-offline-tr tr --services "$services"
