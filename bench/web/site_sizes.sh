#!/usr/bin/env bash
# The bytes a first visit downloads, file by file, raw and as brotli -q 11 would send them (what
# a host that compresses sends; pictures, sounds and the font's glyphs gain little): first what
# the menu needs, then what the page fetches once the menu stands (the advertisements' art).
# Portraits come one by one as the questions do, and are summed apart.
# Usage: bench/web/site_sizes.sh [SITE]   (default build-web/site)
set -euo pipefail
site="${1:-build-web/site}"
command -v brotli >/dev/null || { echo "site_sizes: brotli is missing (apt-get install brotli)" >&2; exit 1; }
[ -f "$site/index.html" ] || { echo "site_sizes: no site in $site (scripts/web/build.sh builds one)" >&2; exit 1; }

# Pictures and sounds are sent as they are (a host compresses text and wasm only).
wire() { case "$1" in *.js|*.wasm|*.data|*.html|*.webmanifest|*.json|*.css) brotli -q 11 -c "$1" | wc -c ;; *) stat -c %s "$1" ;; esac; }

total_raw=0 total_wire=0
row() {
  local f="$site/$1" raw w
  [ -f "$f" ] || return 0
  raw=$(stat -c %s "$f")
  w=$(wire "$f")
  total_raw=$((total_raw + raw)) total_wire=$((total_wire + w))
  printf '%-44s %10d %10d\n' "$1" "$raw" "$w"
}
printf '%-44s %10s %10s\n' file raw wire
# The program's three files carry their content's hash in their names (the sealing step).
program() { local f; for f in "$site"/pitchquiz.*."$1" "$site/pitchquiz.$1"; do [ -f "$f" ] && { echo "${f#"$site"/}"; return; }; done; }
for f in index.html "$(program js)" "$(program wasm)" "$(program data)" launch.jpg icon.png manifest.webmanifest; do
  if [ -n "$f" ]; then row "$f"; fi
done
printf '%-44s %10d %10d\n' "before the menu" "$total_raw" "$total_wire"
for f in "$site"/content/ui/*; do row "${f#"$site"/}"; done
printf '%-44s %10d %10d\n' "until the page settles" "$total_raw" "$total_wire"
n=$(find "$site/content/players" -type f | wc -l)
bytes=$(find "$site/content/players" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
printf '%-44s %10d %10s\n' "portraits ($n, fetched as questions come)" "$bytes" "-"
