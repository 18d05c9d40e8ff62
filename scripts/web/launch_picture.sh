#!/usr/bin/env bash
# Draws the page's launch picture: the splash scene as the game's first frame shows it, drawn by
# the desktop build's own renderer (a headless run's first shot), so the page can show it while
# the program still downloads and compiles. The picture is made again whenever the scenes, the
# content or the game change (cmake/web.cmake).
#   scripts/web/launch_picture.sh GAME SCENES CONTENT OUT.jpg
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: scripts/web/launch_picture.sh GAME SCENES CONTENT OUT.jpg" >&2; exit 64; }
game="$1" scenes="$2" content="$3" out="$4"
work="$(mktemp -d)"
tmp="${out%.jpg}.part.jpg"  # the shot is told its format by its name
trap 'rm -rf "$work" "$tmp"' EXIT  # an interrupted build leaves no half picture in the site
if ! printf 'shot %s\n' "$tmp" | "$game" --headless --script - --offline --seed 1 \
    --data-dir "$work/data" --scenes "$scenes" --content "$content" >"$work/log" 2>&1; then
  echo "pitchquiz: the launch picture could not be drawn ($game --headless):" >&2
  tail -n 5 "$work/log" | cut -c 1-300 >&2
  exit 1
fi
mv -f "$tmp" "$out"
