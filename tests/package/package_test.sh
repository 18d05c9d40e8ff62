#!/usr/bin/env bash
# The Debian packages as a user gets them: cpack builds the three in the build folder (where they
# stay), dpkg unpacks them into a scratch root, and the game plays a headless script from there.
# The split must hold (the data the same for every architecture, the photo libraries only in the
# publisher's tools), the programs must be hardened as Debian builds them, the packages must carry
# everything the game reads, name what it needs at run time, keep no path of the tree they were
# built in, and pass lintian --pedantic without a word.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
fail() { echo "package test: $*" >&2; exit 1; }

cd "$build"
rm -f "$build"/pitchquiz_*.deb "$build"/pitchquiz-data_*.deb "$build"/pitchquiz-tools_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
version=$(dpkg-deb --field "$(ls "$build"/pitchquiz_*.deb)" Version)
game=$build/pitchquiz_${version}_$arch.deb
data=$build/pitchquiz-data_${version}_all.deb
tools=$build/pitchquiz-tools_${version}_$arch.deb
for deb in "$game" "$data" "$tools"; do
  [ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$build"/*.deb)"
  echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
done

# The split: each file in the package it belongs to, the data for all architectures.
[ "$(dpkg-deb --field "$data" Architecture)" = all ] || fail "pitchquiz-data is not Architecture: all"
[ "$(dpkg-deb --field "$game" Architecture)" = "$arch" ] || fail "pitchquiz is not built for $arch"
# (Each package's files, one path a line, read whole: a grep that stops early would break the pipe.)
listing=$(mktemp -d) root=$(mktemp -d)
trap 'rm -rf "$root" "$listing"' EXIT
for deb in "$game" "$data" "$tools"; do
  dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$' >"$listing/$(basename "$deb")"
done
if grep -v '^/usr/share/' "$listing/$(basename "$data")" >"$listing/outside"; then
  fail "pitchquiz-data holds files outside /usr/share: $(head -n 3 "$listing/outside")"
fi
for owner in "$game:/usr/games/pitchquiz" "$tools:/usr/libexec/pitchquiz/pitchquiz-make-pack" \
    "$data:/usr/share/pitchquiz/content/roster.tsv" "$data:/usr/share/pitchquiz/content/players/1000.webp" \
    "$data:/usr/share/pitchquiz/scenes/2-game.json" "$game:/usr/share/applications/org.pitchquiz.game.desktop"; do
  deb=${owner%%:*} file=${owner#*:}
  grep -qxF "$file" "$listing/$(basename "$deb")" || fail "$file is not in $(basename "$deb")"
done
for deb in "$game" "$tools"; do
  if grep '^/usr/share/pitchquiz/' "$listing/$(basename "$deb")" >/dev/null; then fail "$(basename "$deb") holds the game's data"; fi
done

# What each needs: the game its data of its own version and the libraries it loads, never the
# photo libraries; the tools the game, and libvips as dpkg-shlibdeps found it.
game_depends=$(dpkg-deb --field "$game" Depends)
tools_depends=$(dpkg-deb --field "$tools" Depends)
echo "pitchquiz Depends: $game_depends"
echo "pitchquiz-tools Depends: $tools_depends"
for needed in "pitchquiz-data (= $version)" libsdl2-mixer-2.0-0 fonts-dejavu-core libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libbullet; do
  grep -qF "$needed" <<<"$game_depends" || fail "pitchquiz's Depends lacks $needed"
done
if grep -qE "libvips|libuchardet" <<<"$game_depends"; then fail "pitchquiz depends on the pack builder's libraries: $game_depends"; fi
for needed in "pitchquiz (= $version)" "pitchquiz-data (= $version)" libvips42 libuchardet0 opencv-data; do
  grep -qF "$needed" <<<"$tools_depends" || fail "pitchquiz-tools' Depends lacks $needed"
done
[ -z "$(dpkg-deb --field "$data" Depends)" ] || fail "pitchquiz-data depends on something: $(dpkg-deb --field "$data" Depends)"

# The game and its data alone first, as a player has them: --make-pack says its builder is not there.
dpkg -x "$game" "$root"
dpkg -x "$data" "$root"
made=$("$root/usr/games/pitchquiz" --make-pack "$root/roster.csv" "$root/photos" "$root/pack" 2>&1) && code=0 || code=$?
[ "$code" = 2 ] && grep -q "the pack builder is not installed" <<<"$made" && grep -q "install pitchquiz-tools" <<<"$made" ||
  fail "--make-pack without pitchquiz-tools ended with $code: $made"
dpkg -x "$tools" "$root"
for f in usr/games/pitchquiz usr/libexec/pitchquiz/pitchquiz-make-pack usr/share/pitchquiz/content/roster.tsv usr/share/pitchquiz/content/players/1000.webp \
    usr/share/pitchquiz/content/ui/logo.png usr/share/pitchquiz/content/sounds/music.wav \
    usr/share/pitchquiz/scenes/2-game.json usr/share/applications/org.pitchquiz.game.desktop \
    usr/share/metainfo/org.pitchquiz.game.metainfo.xml usr/share/icons/hicolor/256x256/apps/org.pitchquiz.game.png \
    usr/share/icons/hicolor/48x48/apps/org.pitchquiz.game.png usr/share/man/man6/pitchquiz.6.gz; do
  [ -f "$root/$f" ] || fail "the packages lack /$f"
done
for package in pitchquiz pitchquiz-data pitchquiz-tools; do
  for f in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/$package/$f" ] || fail "$package lacks /usr/share/doc/$package/$f"
  done
done

# The installed game links none of the photo libraries; the pack builder does.
game_libraries=$(ldd "$root/usr/games/pitchquiz") tools_libraries=$(ldd "$root/usr/libexec/pitchquiz/pitchquiz-make-pack")
if grep libvips <<<"$game_libraries"; then fail "the installed game links libvips"; fi
grep -q libvips <<<"$tools_libraries" || fail "the pack builder links no libvips"

# Hardened as Debian builds: a position-independent program, relocations read-only and bound at
# start, the stack protector, fortified libc calls, and on x86-64 the control-flow protection.
for program in usr/games/pitchquiz usr/libexec/pitchquiz/pitchquiz-make-pack; do
  elf=$root/$program
  header=$(readelf -h "$elf") segments=$(readelf -lW "$elf") dynamic=$(readelf -dW "$elf")
  symbols=$(readelf --dyn-syms -W "$elf") notes=$(readelf -nW "$elf")
  grep -q 'Type: *DYN' <<<"$header" || fail "$program is not position-independent"
  grep -q GNU_RELRO <<<"$segments" || fail "$program has no read-only relocations (relro)"
  grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || fail "$program is not bound at start (now)"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -Eq '__[a-z0-9_]+_chk@' <<<"$symbols" || fail "$program calls no fortified function"
  # The program is marked IBT and SHSTK only when every object it is linked from is: Debian 12's
  # C start files are not, so there the mark is dropped, and what -fcf-protection leaves is looked
  # for instead: an endbr64 at the entry of the functions (thousands; two without the flag).
  if [ "$arch" = amd64 ] && ! grep -q 'x86 feature: IBT, SHSTK' <<<"$notes"; then
    entries=$(objdump -d "$elf" | grep -c endbr64) || true
    [ "$entries" -ge 1000 ] || fail "$program lacks the control-flow protection (-fcf-protection): $entries endbr64"
  fi
done

# Neither the source tree nor the build tree is named anywhere in the programs.
for program in usr/games/pitchquiz usr/libexec/pitchquiz/pitchquiz-make-pack; do
  for tree in "$src" "$build"; do
    if strings "$root/$program" | grep -F "$tree" >/dev/null; then
      fail "$program still names $tree: $(strings "$root/$program" | grep -F "$tree" | head -n 3)"
    fi
  done
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/org.pitchquiz.game.desktop" || fail "the desktop entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.pitchquiz.game.metainfo.xml" || fail "the metainfo is not valid"
fi

# Played from the scratch root, away from both trees.
cd "$root"
trace=$("$root/usr/games/pitchquiz" --headless --script "$src/tests/package/play.script" --data-dir "$root/data" --seed 7) ||
  fail "the installed game failed: $trace"
grep -q " scene 2" <<<"$trace" || fail "the game scene never loaded: $trace"
grep -q "GAMECHECKPOINT=1" <<<"$trace" || fail "the right answer was not saved: $trace"
grep -q ' event question_answered .*"correct":"false"' <<<"$trace" || fail "no answered-question event: $trace"
[ "$(head -c 4 game-over.png | od -An -c | tr -d ' ')" = "211PNG" ] || fail "no shot of the game screen"
events=$("$root/usr/games/pitchquiz" --export-events --data-dir "$root/data")
grep -q '^{"schema":2,"install":"[0-9a-f-]\{36\}","seq":[0-9]*,"version":"[0-9.]*","pack":"[0-9a-f]\{16\}"' <<<"$events" ||
  fail "the export lacks the install, version or pack: $events"
echo "played from $root: $(grep -c ' event ' <<<"$trace") events, checkpoint saved, shot taken"

# --make-pack, handed by the game to the pack builder in usr/libexec, which finds the game's
# scenes from there (without them the check would say "not checked").
mkdir "$root/photos"
cp "$root/usr/share/pitchquiz/content/players/1.webp" "$root/usr/share/pitchquiz/content/players/2.webp" "$root/photos/"
printf 'name\nAli Veli\nBob Smith\n' >"$root/roster.csv"
made=$("$root/usr/games/pitchquiz" --make-pack "$root/roster.csv" "$root/photos" "$root/pack" 2>&1) && code=0 || code=$?
[ "$code" = 2 ] || fail "--make-pack of two players ended with $code, not 2 (no pack to play): $made"
grep -q "make-pack: wrote $root/pack: 2 players" <<<"$made" || fail "--make-pack made no pack: $made"
[ -f "$root/pack/players/2.png" ] || fail "--make-pack wrote no portrait: $made"
if grep -q "not checked" <<<"$made"; then fail "the pack builder did not find the game's data: $made"; fi
echo "made a pack of 2 players from $root with usr/libexec/pitchquiz/pitchquiz-make-pack"

if command -v lintian >/dev/null; then
  cd "$build"
  # Every tag up to the pedantic ones; an overridden tag shows as O: and passes.
  report=$(lintian --pedantic -I --tag-display-limit 0 "$game" "$data" "$tools" 2>&1) || true
  echo "lintian --pedantic:"
  echo "${report:-  (nothing to say)}"
  if grep -E '^[EWIPX]: ' <<<"$report" >/dev/null; then fail "lintian has something to say"; fi
else
  echo "lintian is not installed (./test installs it): the packages were not checked by it"
fi
