#!/usr/bin/env bash
# The layer check catches each kind of forbidden include in game code, and lets core/ and the
# standard library through. Run by ./test.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/quiz" "$tree/platform/sdl"
echo '#include "core/store.h"' >"$tree/core/ok.h"
echo '#include <SDL.h>' >"$tree/platform/sdl/backend.cpp"  # backends may
status=0
"$check" "$tree" >/dev/null || { echo "check_layers_test: a clean tree was refused"; status=1; }
for include in '"platform/sqlite/sqlite_store.h"' '"runtime/engine.h"' '"app/game.h"' '<SDL.h>' '<SDL2/SDL_mixer.h>' \
               '<sqlite3.h>' '<btBulletDynamicsCommon.h>' '<LinearMath/btVector3.h>' '<bullet/btBulletCollisionCommon.h>'; do
  printf '#include <string>\n  #  include %s\n' "$include" >"$tree/quiz/bad.cpp"
  if "$check" "$tree" >/dev/null; then
    echo "check_layers_test: #include $include in quiz/ was let through"
    status=1
  fi
done
rm "$tree/quiz/bad.cpp"
[ $status -eq 0 ] && echo "check_layers_test: every forbidden include is caught"
exit $status
