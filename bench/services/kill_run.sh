#!/usr/bin/env bash
# Two copies of the server behind haproxy over one PostgreSQL cluster; clients post event
# batches (resending each until acknowledged) while copy A is killed with SIGKILL a few seconds
# in. Afterwards every acknowledged event must be in the database, once.
#   bench/services/kill_run.sh [SECONDS]     default 10 s; CORES, CLIENT_CORES, BUILD as run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-10}
build=${BUILD:-build}
cores=${CORES:-8-11}
client=${CLIENT_CORES:-12-14}
out=$build/bench/services
mkdir -p "$out"
cmake --build "$build" -j3 --target pitchquiz-services >/dev/null
. bench/services/temp_cluster.sh
pqs_make_dir pqs-kill
url=$(PGOPTIONS_EXTRA="-c max_connections=100" taskset -c "$cores" server/local_cluster.sh start "$dir/pg" 55441)
start_copy() {
  PITCHQUIZ_SERVICES_DATABASE_URL="$url" PITCHQUIZ_SERVICES_LISTEN=127.0.0.1:$1 PITCHQUIZ_SERVICES_POOL_SIZE=8 \
    PITCHQUIZ_SERVICES_RATE_PER_TOKEN=100000000 PITCHQUIZ_SERVICES_RATE_PER_ADDRESS=100000000 \
    taskset -c "$cores" "$build/server/pitchquiz-services" --quiet 2>>"$out/kill-$1.log" &
  pqs_pids+=($!)
}
start_copy 18491
copy_a=${pqs_pids[0]}
start_copy 18492
sleep 1
psql -X -q "$url" -f bench/services/seed.sql
cat >"$dir/haproxy.cfg" <<CFG
global
  maxconn 2000
defaults
  mode http
  timeout connect 1s
  timeout client 10s
  timeout server 10s
  retries 3
  option redispatch
  retry-on conn-failure empty-response response-timeout
frontend services
  bind 127.0.0.1:18490
  default_backend copies
backend copies
  balance roundrobin
  option httpchk GET /v1/health
  http-check expect status 200
  server a 127.0.0.1:18491 check inter 500 fall 1 rise 2
  server b 127.0.0.1:18492 check inter 500 fall 1 rise 2
CFG
taskset -c "$client" haproxy -f "$dir/haproxy.cfg" -db >"$out/haproxy.log" 2>&1 &
pqs_pids+=($!)
sleep 1.5
(sleep $((secs / 3)); kill -9 "$copy_a"; echo "copy A killed at $((secs / 3)) s") &
taskset -c "$client" python3 bench/services/kill_client.py 18490 "$secs" 16 "$out/kill_acked.json"
wait "$copy_a" 2>/dev/null || true
# Every acknowledged id, looked up in the database.
python3 -c 'import json,sys; print("\n".join(json.load(open(sys.argv[1]))["acked"]))' "$out/kill_acked.json" >"$dir/acked.txt"
psql -X -q "$url" -c "CREATE TABLE acked (id text)" -c "\\copy acked FROM '$dir/acked.txt'"
echo "acknowledged: $(wc -l <"$dir/acked.txt"), found in the database: $(psql -X -At "$url" -c \
  "SELECT count(*) FROM acked a WHERE EXISTS (SELECT 1 FROM events e WHERE e.id = a.id)"), lost: $(psql -X -At "$url" -c \
  "SELECT count(*) FROM acked a WHERE NOT EXISTS (SELECT 1 FROM events e WHERE e.id = a.id)"), events kept: $(psql -X -At "$url" -c \
  "SELECT count(*) FROM events WHERE name = 'kill_run'") (each once: the key is (player, id))"
