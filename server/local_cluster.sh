#!/usr/bin/env bash
# A PostgreSQL 15 cluster of its own in a folder, for running the services by hand and for the
# bench: unix socket in the folder, no TCP, trust for local connections. As root it runs as
# `nobody` (PostgreSQL refuses root), so keep the folder where nobody can reach it (/tmp).
#   server/local_cluster.sh start DIR [PORT]   prints the database URL to give the server
#   server/local_cluster.sh stop DIR
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
cmd=${1:?usage: local_cluster.sh start|stop DIR [PORT]}
dir=$(realpath -m "${2:?usage: local_cluster.sh start|stop DIR [PORT]}")
port=${3:-55432}
as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u nobody --); user=nobody; fi
case "$cmd" in
  start)
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      mkdir -p "$dir"
      [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
      "${as[@]}" "$bin/initdb" -D "$dir/data" -A trust -U "$user" --no-sync -E UTF8 >"$dir/initdb.log"
    fi
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-k $dir -p $port -c listen_addresses='' ${PGOPTIONS_EXTRA:-}" start >/dev/null
    echo "postgresql:///postgres?host=$dir&port=$port&user=$user"
    ;;
  stop) "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null ;;
  *) echo "local_cluster.sh: unknown command $cmd" >&2; exit 64 ;;
esac
