#!/usr/bin/python3
"""Stages the site's files from a content pack, each in the format that costs a phone the fewest
bytes: what the menu needs goes into the page's first download (the stage folder, packed into
pitchquiz.data by emscripten); the portraits and the advertisements' art become plain files of
the site, fetched later.

- UI looks: WebP (q85, alpha kept) where smaller than their PNG, else the PNG.
- The advertisements' art: WebP (q75) beside the page (the page fetches content/ui/<name>.webp).
- Sounds: Ogg Vorbis (q4) where smaller than the WAV, else the WAV; the game plays either.
- The languages' catalogues: every po/<code>.po that po/LINGUAS lists, compiled by msgfmt into
  locale/<code>.mo of the download, which the game reads as it runs.
- The font: only the glyphs the game can draw text with: every character of the game's texts
  (every string of its sources, the catalogues' translations, the scenes), of the page's own
  words (platform/web/page_words.js, and their translations in the catalogues) and of the pack's
  names, and the whole of Latin-1 and Latin Extended-A for names the game does not know of yet
  (a leaderboard's). The pack is the one the site is built with, so its names always render.
- Portraits: players/<id>.webp, converted (q80) when the pack has a PNG or a JPEG.

Runs with Debian's python3 (python3-fonttools); cwebp (webp), oggenc (vorbis-tools) and msgfmt
(gettext) do the converting. Usage:
  stage_assets.py --content DIR --scenes DIR --sources DIR --po DIR --font FILE --stage DIR --site DIR [--jobs N]
"""
import argparse
import concurrent.futures
import json
import logging
import os
import re
import shutil
import subprocess
import sys

from fontTools import subset as ftsubset
from fontTools.ttLib import TTFont

ADS_ART = ("house_interstitial_1", "house_interstitial_2", "house_rewarded")
# Always in the font: printable ASCII, Latin-1 and Latin Extended-A (Turkish, Central European).
BASE_CODE_POINTS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x180))
# The page's own words (English; their translations are the catalogues').
PAGE_WORDS = "page_words.js"
# The game's own folders whose strings may be drawn (tests and tools draw nothing in a page).
TEXT_DIRS = ("core", "runtime", "progress", "quiz", "screens", "localization", "audio", "services", "app", "platform")


def fail(message):
    sys.exit("stage: " + message)


def run(args):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        fail(" ".join(args) + " failed: " + done.stderr.strip())


def newer(source, target):
    return not os.path.exists(target) or os.path.getmtime(source) > os.path.getmtime(target)


def smaller_of(source, converted):
    """Keeps whichever of the two files is smaller; returns the one kept."""
    if os.path.getsize(converted) < os.path.getsize(source):
        return converted
    os.remove(converted)
    return None


def stage_ui(content, stage, site):
    ui, out = os.path.join(content, "ui"), os.path.join(stage, "content", "ui")
    later = os.path.join(site, "content", "ui")
    os.makedirs(out, exist_ok=True)
    os.makedirs(later, exist_ok=True)
    for name in sorted(os.listdir(ui)):
        stem, ext = os.path.splitext(name)
        if ext != ".png":
            continue
        source = os.path.join(ui, name)
        if stem in ADS_ART:
            # Full-screen art shown for seconds: q75 is a third smaller than q85 and looks the same.
            run(["cwebp", "-quiet", "-q", "75", "-m", "6", source, "-o", os.path.join(later, stem + ".webp")])
            continue
        webp = os.path.join(out, stem + ".webp")
        run(["cwebp", "-quiet", "-q", "85", "-m", "6", source, "-o", webp])
        if not smaller_of(source, webp):
            shutil.copy2(source, os.path.join(out, name))
    # A site staged from an older layout keeps no PNG art beside the WebP the page asks for.
    for stem in ADS_ART:
        old = os.path.join(later, stem + ".png")
        if os.path.exists(old):
            os.remove(old)


def stage_sounds(content, stage):
    sounds, out = os.path.join(content, "sounds"), os.path.join(stage, "content", "sounds")
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(sounds)):
        stem, ext = os.path.splitext(name)
        source = os.path.join(sounds, name)
        if ext == ".wav":
            ogg = os.path.join(out, stem + ".ogg")
            run(["oggenc", "--quiet", "-q", "4", "-o", ogg, source])
            if smaller_of(source, ogg):
                continue
        shutil.copy2(source, os.path.join(out, name))


def listed_languages(po):
    """The codes po/LINGUAS lists, in its order ('#' starts a comment)."""
    with open(os.path.join(po, "LINGUAS"), encoding="utf-8") as f:
        return [code for line in f for code in line.partition("#")[0].split()]


def stage_catalogues(po, stage):
    out = os.path.join(stage, "locale")
    os.makedirs(out, exist_ok=True)
    codes = listed_languages(po)
    for code in codes:
        source = os.path.join(po, code + ".po")
        if not os.path.exists(source):
            fail("po/LINGUAS lists " + code + ", but there is no " + source)
        run(["msgfmt", "--check", "-o", os.path.join(out, code + ".mo"), source])
    return codes


PO_STRING = re.compile(r'^(?:msgstr(?:\[\d+\])?\s+)?"(.*)"\s*$')


def catalogue_code_points(po, codes):
    """Every character of the catalogues' translations (their msgstr lines and continuations)."""
    points = set()
    for code in codes:
        in_msgstr = False
        with open(os.path.join(po, code + ".po"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("msgstr"):
                    in_msgstr = True
                elif not line.startswith('"'):
                    in_msgstr = False
                if in_msgstr:
                    m = PO_STRING.match(line)
                    if m:
                        points.update(ord(c) for c in m.group(1))
    return points


def escaped_code_points(text):
    """Characters a C++ or JSON string writes as \\uXXXX or \\UXXXXXXXX, or as the bytes of their
    UTF-8 (\\xE2\\x9C\\x93, the leaderboard's check mark)."""
    for m in re.finditer(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})", text):
        yield int(m.group(1) or m.group(2), 16)
    for m in re.finditer(r"(?:\\x[0-9a-fA-F]{2})+", text):
        raw = bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-fA-F]{2})", m.group(0)))
        yield from (ord(c) for c in raw.decode("utf-8", errors="ignore") if ord(c) > 0x7E)


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from json_strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)


def text_code_points(sources, scenes, roster, catalogues):
    """Every code point the game may draw: its sources' characters, the catalogues', the scenes'
    and the names'."""
    points = set(BASE_CODE_POINTS) | catalogues
    for folder in TEXT_DIRS:
        for root, _, files in os.walk(os.path.join(sources, folder)):
            for f in files:
                if (f.endswith((".cpp", ".h")) and not f.endswith("_test.cpp")) or f == PAGE_WORDS:
                    with open(os.path.join(root, f), encoding="utf-8") as src:
                        text = src.read()
                    points.update(ord(c) for c in text if ord(c) > 0x7E)
                    points.update(escaped_code_points(text))
    for f in sorted(os.listdir(scenes)):
        if f.endswith(".json"):
            with open(os.path.join(scenes, f), encoding="utf-8") as src:
                for s in json_strings(json.load(src)):
                    points.update(ord(c) for c in s)
    with open(roster, encoding="utf-8-sig") as src:
        for line in src:
            points.update(ord(c) for c in line.rstrip("\r\n").partition("\t")[2])
    return {p for p in points if p >= 0x20 and not 0x7F <= p < 0xA0}


def stage_font(font, points, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    full = TTFont(font)
    drawn = set(full.getBestCmap())
    wanted = points & drawn  # what the font lacks is left out here too (a name check says so)
    options = ftsubset.Options()
    options.layout_features = ["*"]  # kerning and the rest, as the full font draws them
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = ftsubset.Subsetter(options)
    subsetter.populate(unicodes=sorted(wanted))
    subsetter.subset(full)
    ftsubset.save_font(full, target, options)
    kept = set(TTFont(target).getBestCmap())
    if wanted - kept:
        fail("the font subset lacks " + " ".join("U+%04X" % p for p in sorted(wanted - kept)))
    return len(kept)


PORTRAIT = re.compile(r"^([1-9][0-9]*)\.(png|jpg|webp)$")


def stage_portraits(content, site, jobs):
    players, out = os.path.join(content, "players"), os.path.join(site, "content", "players")
    os.makedirs(out, exist_ok=True)
    todo, wanted = [], set()
    for name in os.listdir(players):
        m = PORTRAIT.match(name)
        if not m:
            continue
        source, target = os.path.join(players, name), os.path.join(out, m.group(1) + ".webp")
        wanted.add(m.group(1) + ".webp")
        if newer(source, target):
            todo.append((source, target, m.group(2)))

    def one(job):
        source, target, kind = job
        if kind == "webp":
            shutil.copy2(source, target)
        else:
            part = target + ".part"
            run(["cwebp", "-quiet", "-q", "80", "-m", "6", source, "-o", part])
            os.replace(part, target)

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(one, todo))
    # Nothing of another pack, or of an older layout (players/<id>.png), stays in the site.
    for name in os.listdir(out):
        if name not in wanted:
            os.remove(os.path.join(out, name))
    return len(wanted), len(todo)


def main():
    p = argparse.ArgumentParser(description="Stages the site's files in the formats a phone downloads fastest.")
    for a in ("--content", "--scenes", "--sources", "--po", "--font", "--stage", "--site"):
        p.add_argument(a, required=True)
    p.add_argument("--jobs", type=int, default=4)
    a = p.parse_args()
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops on purpose (FFTM)
    for tool in ("cwebp", "oggenc", "msgfmt"):
        if not shutil.which(tool):
            fail(tool + " is missing (scripts/setup.sh installs webp, vorbis-tools and gettext)")
    stage_ui(a.content, a.stage, a.site)
    stage_sounds(a.content, a.stage)
    languages = stage_catalogues(a.po, a.stage)
    catalogues = catalogue_code_points(a.po, languages)
    points = text_code_points(a.sources, a.scenes, os.path.join(a.content, "roster.tsv"), catalogues)
    glyphs = stage_font(a.font, points, os.path.join(a.stage, "fonts", os.path.basename(a.font)))
    portraits, converted = stage_portraits(a.content, a.site, a.jobs)
    print("stage: catalogues %s, font subset of %d code points, %d portraits (%d made)"
          % (" ".join(languages), glyphs, portraits, converted))


if __name__ == "__main__":
    main()
