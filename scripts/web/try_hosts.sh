#!/usr/bin/env bash
# Tries the README's host snippets (scripts/web/hosts/nginx.conf, scripts/web/hosts/Caddyfile):
# serves the built site with nginx and with Caddy on 127.0.0.1, asks each for the site's files as
# browsers do (curl: brotli, gzip, none; a revalidation), checks the encodings and cache headers,
# and plays the game from each in headless Chromium (scripts/web/play_host.js).
#   scripts/web/try_hosts.sh [SITE_DIR] [OUT_DIR]   (default build-web/site, tests/web/out)
# Needs nginx, libnginx-mod-http-brotli-static, caddy and curl (Debian's), and tests/web's node
# modules (scripts/web/test.sh installs them). Not part of ./test.
set -euo pipefail
cd "$(dirname "$0")/../.."
site="$(realpath "${1:-build-web/site}")"
out="$(realpath -m "${2:-tests/web/out}")"
[ -f "$site/index.html" ] || { echo "pitchquiz: no site at $site (run scripts/web/build.sh)" >&2; exit 2; }
for tool in nginx caddy curl; do
  command -v "$tool" >/dev/null || { echo "pitchquiz: $tool is missing (apt-get install nginx libnginx-mod-http-brotli-static caddy curl)" >&2; exit 2; }
done
brotli_module=/usr/lib/nginx/modules/ngx_http_brotli_static_module.so
[ -f "$brotli_module" ] || { echo "pitchquiz: nginx's brotli module is missing (apt-get install libnginx-mod-http-brotli-static)" >&2; exit 2; }
mkdir -p "$out"
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$1/" && return 0; sleep 0.1; done; echo "pitchquiz: nothing answers on port $1" >&2; return 1; }

wasm="$(cd "$site" && ls pitchquiz.*.wasm)"
js="$(cd "$site" && ls pitchquiz.*.js)"
data="$(cd "$site" && ls pitchquiz.*.data)"
failed=0
# What the host answers for FILE when asked with Accept-Encoding ENC: "status encoding length
# cache-control | etag | vary | type".
ask() {
  curl -s -o /dev/null -D - ${2:+-H "Accept-Encoding: $2"} ${3:+-H "If-None-Match: $3"} "http://127.0.0.1:$port/$1" | tr -d '\r' | awk -F': ' '
    NR == 1 { split($0, s, " "); status = s[2] } tolower($1) == "content-encoding" { enc = $2 } tolower($1) == "content-length" { len = $2 }
    tolower($1) == "cache-control" { cc = $2 } tolower($1) == "etag" { etag = $2 } tolower($1) == "vary" { vary = $2 } tolower($1) == "content-type" { type = $2 }
    END { printf "%s %s %s %s | %s | %s | %s\n", status, enc ? enc : "-", len ? len : "-", cc ? cc : "-", etag ? etag : "-", vary ? vary : "-", type ? type : "-" }'
}
expect() {  # LABEL WHAT PATTERN
  if [[ "$2" =~ $3 ]]; then printf '    ok   %-44s %s\n' "$1" "$2"; else printf '    FAIL %-44s %s (expected %s)\n' "$1" "$2" "$3"; failed=1; fi
}
check_host() {
  local name="$1"
  echo "$name on http://127.0.0.1:$port/:"
  # (Caddy 2.6 sends its precompressed copies without a Content-Length.)
  expect "$wasm (br, gzip)" "$(ask "$wasm" 'gzip, deflate, br')" "^200 br ($(stat -c %s "$site/$wasm.br")|-) public, max-age=31536000, immutable \|.*\| Accept-Encoding \| application/wasm"
  expect "$wasm (gzip)" "$(ask "$wasm" 'gzip')" "^200 gzip ($(stat -c %s "$site/$wasm.gz")|-) public, max-age=31536000, immutable \|.*\| Accept-Encoding \| application/wasm"
  expect "$wasm (none)" "$(ask "$wasm" '')" "^200 - $(stat -c %s "$site/$wasm") public, max-age=31536000, immutable \| .* \| application/wasm"
  expect "$js (br)" "$(ask "$js" 'br')" "^200 br ([0-9]+|-) public, max-age=31536000, immutable .*javascript"
  expect "$data (br)" "$(ask "$data" 'br')" "^200 br ([0-9]+|-) public, max-age=31536000, immutable .*application/octet-stream"
  expect "index.html (br)" "$(ask '' 'br')" "^200 br ([0-9]+|-) no-cache \| \"?.+\"? \| Accept-Encoding \| text/html"
  expect "sw.js (br)" "$(ask sw.js 'br')" "^200 br ([0-9]+|-) no-cache \| .+ \| Accept-Encoding \| .*javascript"
  expect "manifest.webmanifest (br)" "$(ask manifest.webmanifest 'br')" "^200 br ([0-9]+|-) no-cache .*application/manifest\+json"
  expect "launch.jpg" "$(ask launch.jpg 'br')" "^200 - [0-9]+ no-cache \| .+ \| .* \| image/jpeg"
  local etag
  etag="$(curl -s -o /dev/null -D - -H 'Accept-Encoding: br' "http://127.0.0.1:$port/" | tr -d '\r' | awk -F': ' 'tolower($1) == "etag" { print $2 }')"
  expect "index.html again (If-None-Match)" "$(ask '' 'br' "$etag")" "^304 "
  if node scripts/web/play_host.js "http://127.0.0.1:$port/" "$out/host-$name.png"; then :; else failed=1; fi
}

# nginx, its snippet inside a minimal configuration of its own (no system files changed).
port="$(free_port)"
mkdir -p "$work/nginx"
{
  echo "load_module $brotli_module;"
  echo "pid $work/nginx/nginx.pid; error_log $work/nginx/error.log; worker_processes 1;"
  echo "events {}"
  echo "http {"
  echo "  include /etc/nginx/mime.types; default_type application/octet-stream; access_log off;"
  for t in client_body proxy fastcgi uwsgi scgi; do echo "  ${t}_temp_path $work/nginx/$t;"; done
  sed -e "s|listen 80;|listen 127.0.0.1:$port;|" -e "s|/srv/pitchquiz|$site|" scripts/web/hosts/nginx.conf
  echo "}"
} > "$work/nginx/nginx.conf"
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' 2>"$work/nginx/stderr" &
pids+=($!)
wait_port "$port" || { cat "$work/nginx/stderr" "$work/nginx/error.log" >&2; exit 1; }
check_host nginx

# Caddy, its snippet with a global block that keeps it to this run.
port="$(free_port)"
mkdir -p "$work/caddy"
{
  printf '{\n\tadmin off\n}\n'
  sed -e "s|^:80 {|http://127.0.0.1:$port {|" -e "s|/srv/pitchquiz|$site|" scripts/web/hosts/Caddyfile
} > "$work/caddy/Caddyfile"
HOME="$work/caddy" XDG_DATA_HOME="$work/caddy" XDG_CONFIG_HOME="$work/caddy" \
  caddy run --config "$work/caddy/Caddyfile" --adapter caddyfile >"$work/caddy/log" 2>&1 &
pids+=($!)
wait_port "$port" || { cat "$work/caddy/log" >&2; exit 1; }
check_host caddy

if [ "$failed" = 0 ]; then echo "web: both hosts serve the site as the README says, and the game plays from each"; else echo "pitchquiz: a host did not answer as the README says" >&2; exit 1; fi
