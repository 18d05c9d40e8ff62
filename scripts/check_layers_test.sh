#!/usr/bin/env bash
# The layer check catches every way game code can reach past core/: each forbidden include,
# however spelt (a path with ./ or ../, a library header, one reached through a game header),
# and a top-level folder with no layer; it lets game code, core/, the build settings and the
# C++ standard library through. The files are compiled for real: the check reads what the
# compiler says each one read. Run by ./test.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
cxx=${CXX:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/src gen=$work/generated deps=$work/deps
mkdir -p "$tree/scripts" "$tree/core" "$tree/quiz" "$tree/services" "$tree/runtime" "$tree/app" "$tree/platform/sdl" \
  "$gen" "$deps"
printf 'game quiz\ngame services\ncore core\nruntime runtime\nplatform platform\napp app\nscripts scripts\n' >"$tree/scripts/layers.txt"
echo '#pragma once' >"$tree/core/store.h"
echo '#pragma once' >"$tree/runtime/engine.h"
echo '#pragma once' >"$tree/app/game.h"
echo '#pragma once' >"$tree/platform/sdl/window.h"
echo '#pragma once' >"$gen/build_settings.h"
echo '#pragma once' >"$tree/services/ad_manager.h"

# Compiles quiz/NAME.cpp made of the given lines and writes its dependency file.
compile() {
  local name=$1
  shift
  printf '%s\n' "$@" >"$tree/quiz/$name.cpp"
  if ! "$cxx" -std=c++20 -I "$tree" -I "$gen" -E -o /dev/null -MD -MT "quiz/$name.cpp.o" \
    -MF "$deps/$name.d" "$tree/quiz/$name.cpp" 2>"$work/err"; then
    echo "check_layers_test: quiz/$name.cpp does not compile here:"
    cat "$work/err"
    exit 1
  fi
}
run() { "$check" --deps "$tree" "$gen" "$deps"/*.d >"$work/out"; }

status=0
compile good '#include "core/store.h"' '#include "services/ad_manager.h"' '#include "../core/store.h"' \
  '#include "build_settings.h"' '#include <string>' '#include <vector>' '#include <cxxabi.h>' '#include <cstring>'
run || { echo "check_layers_test: a clean tree was refused:"; cat "$work/out"; status=1; }

for include in '"runtime/engine.h"' '"../runtime/engine.h"' '"./platform/sdl/window.h"' '"platform/sdl/window.h"' \
               '"app/game.h"' '"../app/game.h"' '<nlohmann/json.hpp>' '<png.h>' '<SDL2/SDL.h>' '<sqlite3.h>'; do
  compile bad '#include <string>' "  #  include $include"
  if run; then
    echo "check_layers_test: #include $include in quiz/ was let through"
    status=1
  fi
  rm "$tree/quiz/bad.cpp" "$deps/bad.d"
done

# Reached through a game header: the object that includes it is named.
printf '#pragma once\n#include "../platform/sdl/window.h"\n' >"$tree/services/ad_manager.h"
compile good '#include "services/ad_manager.h"'
if run || ! grep -q 'quiz/good.cpp.o: platform/sdl/window.h' "$work/out"; then
  echo "check_layers_test: a backend header reached through a game header was let through"
  status=1
fi
echo '#pragma once' >"$tree/services/ad_manager.h"
compile good '#include "services/ad_manager.h"'

# A top-level folder with no layer: game code could hide there.
mkdir "$tree/leaderboard"
if run || ! grep -q 'leaderboard/ has no layer' "$work/out"; then
  echo "check_layers_test: a folder with no layer was let through"
  status=1
fi
rmdir "$tree/leaderboard"
run || { echo "check_layers_test: the clean tree was refused at the end:"; cat "$work/out"; status=1; }

[ $status -eq 0 ] && echo "check_layers_test: every forbidden include and a folder with no layer are caught"
exit $status
