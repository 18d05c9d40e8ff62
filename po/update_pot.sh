#!/usr/bin/env bash
# Writes po/pitchquiz.pot, the template of the languages' catalogues, from the texts the sources
# mark with PQ_TEXT(key, english) and PQ_PLURAL(key, one, other) (localization/catalogues.h), and
# the web page's own words (platform/web/page_words.js, marked the same way): each key is its
# text's msgctxt. With --check it writes nothing and fails when the template is not
# what the sources give now (the creation date aside), or when a catalogue of po/LINGUAS leaves a
# text of it untranslated, saying how to bring them up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v xgettext >/dev/null || { echo "pitchquiz: xgettext is missing (Debian's gettext)" >&2; exit 1; }
# The game's own folders; tests draw nothing a player reads.
mapfile -t sources < <(find localization screens progress quiz audio services app platform -name '*.cpp' ! -name '*_test.cpp' | LC_ALL=C sort)
sources+=(platform/web/page_words.js)
made=$(mktemp)
trap 'rm -f "$made"' EXIT
# Each file is read in its own language, told by its name (.cpp: C++, .js: JavaScript).
xgettext --from-code=UTF-8 --keyword= --keyword=PQ_TEXT:1c,2 --keyword=PQ_PLURAL:1c,2,3 \
  --add-comments --add-location=file --sort-by-file --package-name=pitchquiz --msgid-bugs-address=games@pitchquiz.io \
  --copyright-holder="Pitch Quiz developers" -o "$made" "${sources[@]}"
# The template says its character set (xgettext leaves a placeholder when every text is ASCII).
sed -i 's/charset=CHARSET/charset=UTF-8/' "$made"
if [ "${1:-}" = "--check" ]; then
  if ! diff -q <(grep -v '^"POT-Creation-Date:' po/pitchquiz.pot) <(grep -v '^"POT-Creation-Date:' "$made") >/dev/null; then
    diff -u <(grep -v '^"POT-Creation-Date:' po/pitchquiz.pot) <(grep -v '^"POT-Creation-Date:' "$made") | head -40 >&2 || true
    echo "pitchquiz: po/pitchquiz.pot is not what the sources mark now: run po/update_pot.sh (or cmake --build build --target pot)," \
         "then bring po/*.po up to date with msgmerge --update po/<code>.po po/pitchquiz.pot" >&2
    exit 1
  fi
  # And every listed catalogue translates every text of it.
  for code in $(sed 's/#.*//' po/LINGUAS); do
    msgcmp "po/$code.po" po/pitchquiz.pot || {
      echo "pitchquiz: po/$code.po lacks texts of po/pitchquiz.pot (above): msgmerge --update po/$code.po po/pitchquiz.pot, then translate them" >&2
      exit 1
    }
  done
  echo "po/pitchquiz.pot is current, and every catalogue of po/LINGUAS translates all of it"
  exit 0
fi
cp "$made" po/pitchquiz.pot
echo "po/pitchquiz.pot: $(grep -c '^msgid ' po/pitchquiz.pot) texts"
