#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it in the build folder (where it stays),
# dpkg unpacks it into a scratch root, and the game plays a headless script from there. The
# package must carry everything the game reads, name what it needs at run time, keep no path of
# the tree it was built in, and pass lintian without an error.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
fail() { echo "package test: $*" >&2; exit 1; }

cd "$build"
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; fail "cpack failed"; }
deb=$(ls -t "$build"/pitchquiz_*.deb | head -n 1)
[ -f "$deb" ] || fail "no pitchquiz_*.deb in $build"
echo "package: $deb"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for needed in libsdl2-mixer-2.0-0 fonts-dejavu-core libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libbullet libvips42; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for f in usr/games/pitchquiz usr/libexec/pitchquiz/pitchquiz-make-pack usr/share/pitchquiz/content/roster.tsv usr/share/pitchquiz/content/players/1000.webp \
    usr/share/pitchquiz/content/ui/logo.png usr/share/pitchquiz/content/sounds/music.wav \
    usr/share/pitchquiz/scenes/2-game.json usr/share/applications/org.pitchquiz.game.desktop \
    usr/share/metainfo/org.pitchquiz.game.metainfo.xml usr/share/icons/hicolor/256x256/apps/org.pitchquiz.game.png \
    usr/share/icons/hicolor/48x48/apps/org.pitchquiz.game.png usr/share/man/man6/pitchquiz.6.gz \
    usr/share/doc/pitchquiz/copyright usr/share/doc/pitchquiz/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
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
  report=$(lintian -I --tag-display-limit 0 "$deb" 2>&1 || true)
  echo "lintian:"
  echo "${report:-  (nothing to say)}"
  if grep -q '^E:' <<<"$report"; then fail "lintian reports errors"; fi
else
  echo "lintian is not installed: not run"
fi
