#!/usr/bin/env bash
# Builds the bare SDL2 page into build-web/bare/ with the browser build's toolchain and libraries
# (one thread, as the game's page).
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
prefix="$(scripts/web/deps.sh)"
mkdir -p build-web/bare
em++ -O3 bench/web/bare_sdl_web.cpp -I"$prefix/include/SDL2" "$prefix/lib/libSDL2.a" \
  -sMAX_WEBGL_VERSION=2 -sEXIT_RUNTIME=0 -o build-web/bare/bare.js
cp bench/web/bare.html build-web/bare/index.html
