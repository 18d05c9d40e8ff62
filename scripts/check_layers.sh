#!/usr/bin/env bash
# Game code (core/ progress/ quiz/ screens/ localization/ audio/ services/) is written against
# core/ alone: it may include nothing from platform/, runtime/ or app/, and no SDL, SQLite or
# Bullet header. Prints every include that breaks this and fails; run by ./test.
#   scripts/check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
game_dirs=(core progress quiz screens localization audio services)
dirs=()
for d in "${game_dirs[@]}"; do [ -d "$d" ] && dirs+=("$d"); done
# Our own layers by path; the libraries by their header names (SDL.h, SDL2/..., sqlite3.h,
# btBulletDynamicsCommon.h, BulletCollision/..., LinearMath/..., bullet/...).
forbidden='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](platform/|runtime/|app/|SDL|sqlite3|bt[A-Z]|Bullet|LinearMath/|bullet/)'
if found=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' "$forbidden" "${dirs[@]}"); then
  echo "check_layers: game code includes what it must not (only core/ and the standard library):"
  echo "$found"
  exit 1
fi
echo "check_layers: game code includes only core/ and the standard library (${dirs[*]})"
