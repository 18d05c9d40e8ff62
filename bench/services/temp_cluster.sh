# Sourced by the services' bench scripts: a folder of their own in /tmp for a PostgreSQL cluster
# (server/local_cluster.sh), and on exit, however the script ends, the programs they started
# (their process ids added to pqs_pids) stopped, the cluster stopped and the folder removed.
#   pqs_make_dir NAME   sets dir to a new /tmp/NAME-XXXXXX
pqs_pids=()
pqs_cleanup() {
  for p in "${pqs_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  server/local_cluster.sh stop "$dir/pg" 2>/dev/null || true
  rm -rf "$dir"
}
pqs_make_dir() {
  dir=$(mktemp -d "/tmp/$1-XXXXXX")
  chmod 755 "$dir"  # the cluster runs as nobody when this runs as root
  trap pqs_cleanup EXIT
}
