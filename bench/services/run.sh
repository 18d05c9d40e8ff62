#!/usr/bin/env bash
# The services' figures of bench/README.md: a PostgreSQL cluster of its own in /tmp and the
# server on 127.0.0.1, both on 4 cores (CORES), driven by wrk from other cores (CLIENT_CORES)
# for leaderboard reads, score reports and event batches of 100; then pgbench doing the same
# reads and writes on the same cores, the floor (the reads both one a statement and in the
# server's batches of 16). Each figure is the median of RUNS runs.
#   bench/services/run.sh [SECONDS]      default 10 s a run, RUNS=3, BUILD=build, POOL=8 (the
#                                        server's connections), ONLY="leaderboard scores events",
#                                        SERVER=another build's binary to measure in its place
# Then bench/services/kill_run.sh for two copies behind haproxy with one killed under load.
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-10}
runs=${RUNS:-3}
build=${BUILD:-build}
cores=${CORES:-8-11}
client=${CLIENT_CORES:-12-14}
out=$build/bench/services
mkdir -p "$out"
cmake --build "$build" -j3 --target pitchquiz-services >/dev/null
export PQS_BENCH_DIR=$PWD/bench/services

. bench/services/temp_cluster.sh
pqs_make_dir pqs-bench
url=$(PGOPTIONS_EXTRA="-c shared_buffers=1GB -c max_connections=300 -c max_wal_size=4GB" \
  taskset -c "$cores" server/local_cluster.sh start "$dir/pg" 55440)
port=18480
PITCHQUIZ_SERVICES_DATABASE_URL="$url" PITCHQUIZ_SERVICES_LISTEN=127.0.0.1:$port PITCHQUIZ_SERVICES_THREADS=64 \
  PITCHQUIZ_SERVICES_POOL_SIZE=${POOL:-8} PITCHQUIZ_SERVICES_RATE_PER_TOKEN=100000000 PITCHQUIZ_SERVICES_RATE_PER_ADDRESS=100000000 \
  PITCHQUIZ_SERVICES_MIN_SCORE_INTERVAL_MS=0 taskset -c "$cores" "${SERVER:-$build/server/pitchquiz-services}" --quiet 2>"$out/server.log" &
server_pid=$!
pqs_pids+=("$server_pid")
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/v1/health" >/dev/null && break; sleep 0.1; done
psql -X -q "$url" -f bench/services/seed.sql

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# wrk: requests/s, p99 and the answers that were not 2xx, per run.
wrk_run() {
  local name=$1 script=$2
  rm -f "$out"/wrk-"$name"-*.txt  # an earlier call's runs would join the median
  for r in $(seq "$runs"); do
    taskset -c "$client" wrk -t4 -c64 -d"${secs}s" --latency -s "bench/services/$script" "http://127.0.0.1:$port" >"$out/wrk-$name-$r.txt"
  done
  local rps p99 bad
  rps=$(grep -h 'Requests/sec' "$out"/wrk-"$name"-*.txt | awk '{ print $2 }' | median)
  p99=$(grep -h ' 99%' "$out"/wrk-"$name"-*.txt | awk '{ v = $2; if (v ~ /us$/) v = v / 1000; else if (v ~ /ms$/) v = v + 0; else if (v ~ /s$/) v = v * 1000; print v }' | median)
  bad=$(cat "$out"/wrk-"$name"-*.txt | { grep 'Non-2xx' || true; } | awk '{ s += $NF } END { print s + 0 }')
  echo "$name wrk $rps req/s p99 ${p99} ms non-2xx $bad"
}
pg_run() {
  local name=$1 script=$2
  rm -f "$out"/pgbench-"$name"-*.txt
  for r in $(seq "$runs"); do
    taskset -c "$client" pgbench -n -M prepared -c 32 -j 3 -T "$secs" -f "bench/services/$script" "$url" >"$out/pgbench-$name-$r.txt" 2>&1
  done
  local tps lat
  tps=$(grep -h '^tps' "$out"/pgbench-"$name"-*.txt | awk '{ print $3 }' | median)
  lat=$(grep -h '^latency average' "$out"/pgbench-"$name"-*.txt | awk '{ print $4 }' | median)
  echo "$name pgbench $tps tps latency-avg $lat ms"
}

{
  for kind in ${ONLY:-leaderboard scores events}; do wrk_run "$kind" "$kind.lua"; done
  for kind in ${ONLY:-leaderboard scores events}; do pg_run "$kind" "pg_$kind.sql"; done
  # The server's own batched form of the reads, 16 a statement (reads/s = tps x 16).
  case " ${ONLY:-leaderboard} " in *" leaderboard "*) pg_run leaderboard_batch pg_leaderboard_batch.sql ;; esac
  echo "events kept: $(psql -X -At "$url" -c 'SELECT count(*) FROM events')"
  echo "race bests raised: $(psql -X -At "$url" -c "SELECT sum(best) FROM scores WHERE leaderboard = 'race'")"
} | tee "$out/summary.txt"
