#!/usr/bin/env bash
# Makes the whole content folder a build ships (-DPITCHQUIZ_CONTENT_FROM for the Debian packages,
# PITCHQUIZ_PACK for the web site) from a publisher's pack: the pack's roster.tsv and players/,
# and the game's own looks, sounds and icons from the game's content (build/content). A pack that
# brings ui/, sounds/ or icons/ files of its own has them replace the game's, file by file. The
# pack is checked with the game's checker first; nothing is made when it cannot be played.
#   scripts/publisher_content.sh PACK OUT     (needs build/pitchquiz and build/content built)
set -euo pipefail
[ $# = 2 ] || { echo "usage: scripts/publisher_content.sh PACK OUT" >&2; exit 64; }
cd "$(dirname "$0")/.."
pack=$(realpath -m "$1") out=$(realpath -m "$2") game_content=$PWD/build/content
say() { echo "publisher content: $*" >&2; }
[ -f "$pack/roster.tsv" ] && [ -d "$pack/players" ] ||
  { say "$pack is no pack: it needs roster.tsv and players/ (what pitchquiz --make-pack writes)"; exit 2; }
[ -x build/pitchquiz ] && [ -d "$game_content/ui" ] ||
  { say "the game's content is not built (scripts/setup.sh pitchquiz content)"; exit 2; }
case "$out/" in "$pack/"* | "$game_content/"*) say "OUT must lie outside $pack and $game_content"; exit 2 ;; esac
case "$pack/" in "$out/"*) say "OUT must not hold the pack $pack"; exit 2 ;; esac

build/pitchquiz --check-content "$pack" >&2 || { say "$pack cannot be played: nothing made"; exit 2; }

# Made beside OUT, then put in its place: a copy that fails half way leaves an earlier OUT as it was.
# The files are copied anew (new times), so that what is built from OUT is made again: another
# pack's older files under the same names would otherwise look up to date.
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$out.new.XXXXXX")
trap 'rm -rf "$work"' EXIT
for part in ui sounds icons; do
  cp -r "$game_content/$part" "$work/$part"
  if [ -d "$pack/$part" ]; then cp -r "$pack/$part/." "$work/$part/"; fi
done
cp "$pack/roster.tsv" "$work/roster.tsv"
cp -r "$pack/players" "$work/players"
chmod -R u=rwX,go=rX "$work"
rm -rf "$out"
mv "$work" "$out"
say "$out holds $pack with the game's looks, sounds and icons"
