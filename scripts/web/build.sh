#!/usr/bin/env bash
# Builds the browser version of the game into build-web/site/: the libraries once per machine
# (scripts/web/deps.sh, cached), the demo content with the desktop build when it is missing, then
# the game with emscripten. JOBS sets the game build's parallelism (default 4).
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's own tools need acorn from there
command -v emcc >/dev/null || { echo "pitchquiz: emcc is missing (scripts/setup.sh installs emscripten)" >&2; exit 1; }
prefix="$(scripts/web/deps.sh)"
if [ ! -f build/content/roster.tsv ] || [ ! -d build/content/players ] || [ ! -x build/pitchquiz ]; then
  scripts/setup.sh pitchquiz content
fi
# The site serves the demo pack, or with PITCHQUIZ_PACK=DIR a publisher's (what --make-pack
# wrote), with the game's looks, sounds and icons beside it (scripts/publisher_content.sh).
content=$PWD/build/content
if [ -n "${PITCHQUIZ_PACK:-}" ]; then
  content=$PWD/build-web/content
  scripts/publisher_content.sh "$PITCHQUIZ_PACK" "$content"
fi
# The page does not check its pack at every start (a start in the browser would pay for it): the
# pack is checked here, once, with the desktop's checker, before it goes into the site.
build/pitchquiz --check-content "$content" >/dev/null || {
  echo "pitchquiz: the content pack $content cannot be played (build/pitchquiz --check-content $content)" >&2
  exit 2
}
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DPITCHQUIZ_WEB_PREFIX="$prefix" \
  -DPITCHQUIZ_CONTENT_FROM="$content" -DPITCHQUIZ_DESKTOP_GAME="$PWD/build/pitchquiz" >/dev/null
cmake --build build-web -j "${JOBS:-4}"
echo "web: the site is in build-web/site (serve it with scripts/web/serve.js)"
