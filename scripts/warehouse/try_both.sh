#!/usr/bin/env bash
# Loads exported events into Debian's ClickHouse (a server of its own in a temporary folder, on
# port 19000, stopped at the end) and into DuckDB (in-process, from npm), with no cast, and runs
# the same questions in both: the answers must be the same.
#   scripts/warehouse/try_both.sh [EXPORTS_GLOB]     (default build/sample-events/events/*.jsonl)
# Needs clickhouse-server and clickhouse-client (Debian), and `npm ci` in scripts/warehouse.
set -euo pipefail
cd "$(dirname "$0")/../.."
exports=${1:-build/sample-events/events/*.jsonl}
here=scripts/warehouse
work=$(mktemp -d /tmp/pitchquiz-warehouse.XXXXXX)
port=19000
server=
stop() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT

# ClickHouse: Debian's configuration, with the folders and ports of this try.
mkdir -p "$work/data" "$work/log"
sed -e "s#/var/lib/clickhouse/#$work/data/#g" -e "s#/var/log/clickhouse-server/#$work/log/#g" \
    -e "s#<http_port>8123#<http_port>18123#" -e "s#<tcp_port>9000#<tcp_port>$port#" \
    -e "s#<interserver_http_port>9009#<interserver_http_port>19009#" /etc/clickhouse-server/config.xml > "$work/config.xml"
cp /etc/clickhouse-server/users.xml "$work/"
clickhouse-server --config-file="$work/config.xml" >"$work/server.out" 2>&1 &
server=$!
ch() { clickhouse-client --port "$port" "$@"; }
for _ in $(seq 100); do ch -q "SELECT 1" >/dev/null 2>&1 && break; sleep 0.1; done
# Another server on the port (its own tables) would answer in this one's place.
if ! kill -0 "$server" 2>/dev/null; then
  echo "try_both.sh: the ClickHouse server did not start (port $port taken?):" >&2
  tail -5 "$work/log/clickhouse-server.err.log" "$work/server.out" >&2 || true
  exit 1
fi
ch -q "SELECT version()" | sed 's/^/clickhouse /'
ch --multiquery < "$here/clickhouse_events.sql"
# shellcheck disable=SC2086 # the glob is the caller's
cat $exports | ch -q "INSERT INTO events FORMAT JSONEachRow"
ch -q "SELECT count() FROM events" | sed 's/^/clickhouse events loaded: /'
ch --multiquery < "$here/clickhouse_d1.sql" > "$work/clickhouse.tsv"
ch --multiquery < "$here/answers_by_question.sql" >> "$work/clickhouse.tsv"

# DuckDB: the same files (the load reads the default glob; another is put in its place).
sed "s#build/sample-events/events/\*.jsonl#$exports#" "$here/duckdb_events.sql" > "$work/duckdb_events.sql"
echo "SELECT version(), (SELECT count(*) FROM events)" > "$work/duckdb_count.sql"
node "$here/duckdb.mjs" "$work/events.duckdb" "$work/duckdb_events.sql" >/dev/null
node "$here/duckdb.mjs" "$work/events.duckdb" "$work/duckdb_count.sql" | awk -F'\t' '{print "duckdb " $1 "\nduckdb events loaded: " $2}'
node "$here/duckdb.mjs" "$work/events.duckdb" "$here/duckdb_d1.sql" "$here/answers_by_question.sql" > "$work/duckdb.tsv"

echo "D1 (installs, back, percent), then answers by question (question, answers, percent right):"
paste "$work/clickhouse.tsv" "$work/duckdb.tsv" | awk -F'\t' 'BEGIN { print "clickhouse\t\t\t| duckdb" }
  { n = NF / 2; l = ""; r = ""; for (i = 1; i <= n; i++) { l = l $i "\t"; r = r $(i + n) "\t" } print l "| " r }'
if cmp -s "$work/clickhouse.tsv" "$work/duckdb.tsv"; then
  echo "the same answers in both"
else
  echo "the answers differ" >&2
  exit 1
fi
