#!/usr/bin/env bash
# Game code (the `game` folders of scripts/layers.txt, built as the pq_game library) is written
# against core/ alone. This checks it from the compiler's own dependency output, not from the
# include lines: every file that an object of pq_game read while it compiled must be game code,
# core/, a generated build setting (BUILD/generated/) or part of the C++ standard library (its own
# include folders, the compiler's, and what their headers pull in, found by compiling a probe
# that includes all of them). So "../runtime/engine.h", "./platform/...", <nlohmann/json.hpp>,
# <png.h> or <SDL.h> fail it however they are spelt or reached. Every top-level folder must have
# a layer in scripts/layers.txt, so new game code cannot sit outside the check. Run by ./test.
#   scripts/check_layers.sh BUILD_DIR                      the objects of a built tree
#   scripts/check_layers.sh --deps ROOT GENERATED FILE.d...  make-style dependency files that
#                                                            the compiler wrote (-MD); the self-test
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${1:-}" = "--deps" ]; then
  root=$(realpath "$2") generated=$(realpath -m "$3")
  shift 3
  cxx=${CXX:-c++}
  base=$PWD
  # "OBJECT: DEP DEP \" continued lines, one object per file.
  for f in "$@"; do
    sed -e ':a' -e '/\\$/{N;s/\\\n/ /;ba}' "$f" |
      awk '{ obj = $1; sub(/:$/, "", obj); for (i = 2; i <= NF; ++i) print obj "\t" $i }'
  done >"$work/pairs"
else
  build=$(realpath "${1:?usage: check_layers.sh BUILD_DIR}")
  root=$(realpath "${2:-$here/..}")
  generated=$build/generated
  cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  base=$build
  # ninja's deps log: "OBJECT: #deps N, ..." then one indented dependency a line. Only objects of
  # the game library that exist now (the log may remember removed ones).
  (cd "$build" && ninja -t deps) | awk -v build="$build" '
    /^[^ ].*: #deps/ { obj = $1; sub(/:$/, "", obj); keep = obj ~ /^CMakeFiles\/pq_game\.dir\//; next }
    /^    / && keep { sub(/^    /, ""); print obj "\t" $0 }' >"$work/all"
  : >"$work/pairs"
  cut -f1 "$work/all" | sort -u | while IFS= read -r obj; do
    [ -f "$build/$obj" ] && echo "$obj"
  done >"$work/objects"
  awk -F'\t' 'NR == FNR { ok[$1] = 1; next } ok[$1]' "$work/objects" "$work/all" >"$work/pairs"
  if [ ! -s "$work/pairs" ]; then
    echo "check_layers: no compiled object of pq_game in $build: build it first"
    exit 1
  fi
fi

# Folders by layer, and every top-level folder given one.
layers="$root/scripts/layers.txt"
[ -f "$layers" ] || { echo "check_layers: $layers is missing"; exit 1; }
mapfile -t game_dirs < <(awk '$1 == "game" { print $2 }' "$layers")
status=0
for d in "$root"/*/; do
  name=$(basename "$d")
  case "$name" in build | build-*) continue ;; esac
  if ! awk -v n="$name" '$1 !~ /^#/ && $2 == n { found = 1 } END { exit !found }' "$layers"; then
    echo "check_layers: the folder $name/ has no layer: give it one in scripts/layers.txt (game code is built and checked only there)"
    status=1
  fi
done

# The C++ standard library: the compiler's own include folders and what a probe that includes
# every standard header reads (fortified as the build is, cmake/hardening.cmake: the C library's
# checked forms of its calls are headers of their own).
"$cxx" -std=c++20 -x c++ -E -v /dev/null 2>&1 >/dev/null |
  sed -n '/#include <...> search starts here/,/End of search list/p' | sed -n 's/^ //p' |
  grep -E '/c\+\+/|/gcc/|/clang/' | xargs -r -d '\n' realpath -m -- | sed 's|$|/|' >"$work/std_dirs"
printf '#include <bits/stdc++.h>\n#include <cxxabi.h>\n' |
  "$cxx" -std=c++20 -O2 -D_FORTIFY_SOURCE=2 -x c++ -M -MF "$work/probe.d" -o /dev/null -
sed -e ':a' -e '/\\$/{N;s/\\\n/ /;ba}' "$work/probe.d" | tr ' ' '\n' | grep '^/' | xargs -r -d '\n' realpath -m -- |
  sort -u >"$work/std_files"

# Each dependency as a clean absolute path, then every one outside what is allowed.
cut -f2 "$work/pairs" | sort -u >"$work/deps"
(cd "$base" && xargs -r -d '\n' -a "$work/deps" realpath -m --) >"$work/real"
paste "$work/deps" "$work/real" >"$work/map"
# A batched build compiles game files eight to a unit: the unit's own file (it only includes
# them) is allowed, and what any of them read counts against the unit.
unity_dir=
[ -n "${build:-}" ] && unity_dir="$build/CMakeFiles/pq_game.dir/Unity/"
allowed_dirs=$( (for d in core "${game_dirs[@]}"; do echo "$root/$d/"; done; echo "$generated/"; [ -n "$unity_dir" ] && echo "$unity_dir"; cat "$work/std_dirs") | tr '\n' '|')
awk -F'\t' -v dirs="$allowed_dirs" -v root="$root/" '
  FILENAME == ARGV[1] { std[$1] = 1; next }
  FILENAME == ARGV[2] { real[$1] = $2; next }
  {
    p = real[$2]
    if (p in std) next
    n = split(dirs, d, "|")
    for (i = 1; i <= n; ++i) if (d[i] != "" && index(p, d[i]) == 1) next
    obj = $1; sub(/^CMakeFiles\/pq_game\.dir\//, "", obj)
    if (index(p, root) == 1) p = substr(p, length(root) + 1)
    print "  " obj ": " p
  }' "$work/std_files" "$work/map" "$work/pairs" | sort -u >"$work/bad"
# A unit of a batch is named with the game files it holds, one of which read it.
if [ -n "$unity_dir" ] && grep -q '^  Unity/' "$work/bad"; then
  while IFS= read -r line; do
    unit=${line#  }
    unit=${unit%%.o:*}
    if [[ $unit == Unity/* ]] && [ -f "$unity_dir${unit#Unity/}" ]; then
      files=$(sed -n 's|^#include "\(.*\)"$|\1|p' "$unity_dir${unit#Unity/}" | sed "s|^$root/||" | paste -sd, - | sed 's/,/, /g')
      line="  $unit.o (one of $files):${line#*.o:}"
    fi
    echo "$line"
  done <"$work/bad" >"$work/bad.named"
  mv "$work/bad.named" "$work/bad"
fi
if [ -s "$work/bad" ]; then
  echo "check_layers: game code reads what it must not (only game code, core/, the build settings and the C++ standard library):"
  cat "$work/bad"
  status=1
fi
[ $status -eq 0 ] && echo "check_layers: game code reads only core/, game code, the build settings and the C++ standard library ($(cut -f1 "$work/pairs" | sort -u | wc -l) objects: ${game_dirs[*]})"
exit $status
