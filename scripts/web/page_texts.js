// The table of the web page's own words in every language the game speaks, which the sealing
// step (seal_site.js) writes into the page: English from platform/web/page_words.js, each language
// of po/LINGUAS from its catalogue (po/<code>.po, compiled by msgfmt, the key as msgctxt). So a
// language is added to the page as to the game: its .po file and its line in po/LINGUAS.
//   pageTexts(pageDir, poDir) -> { en: { loading: 'Loading…', ... }, tr: { ... }, ... }
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const PREFIX = 'page.';  // the page's keys among the catalogues' texts
const names = (text) => (text.match(/\{\w+\}/g) || []).sort().join(' ');

// The codes po/LINGUAS lists, in its order ('#' starts a comment).
function listedLanguages(poDir) {
  return fs.readFileSync(path.join(poDir, 'LINGUAS'), 'utf8').split('\n')
    .map((l) => l.replace(/#.*/, '').trim()).filter(Boolean).flatMap((l) => l.split(/\s+/));
}

// A compiled catalogue's texts: msgctxt "\x04" msgid -> msgstr (msgfmt leaves out the fuzzy and
// untranslated ones).
function moTexts(mo, file) {
  if (mo.length < 28) throw new Error(`${file}: msgfmt wrote no catalogue`);
  const magic = mo.readUInt32LE(0);
  const le = magic === 0x950412de;
  if (!le && magic !== 0xde120495) throw new Error(`${file}: msgfmt wrote no catalogue`);
  const u32 = (at) => (le ? mo.readUInt32LE(at) : mo.readUInt32BE(at));
  const count = u32(8), originals = u32(12), translations = u32(16), texts = new Map();
  const str = (table, i) => mo.toString('utf8', u32(table + i * 8 + 4), u32(table + i * 8 + 4) + u32(table + i * 8));
  for (let i = 0; i < count; i++) texts.set(str(originals, i), str(translations, i));
  return texts;
}

function pageTexts(pageDir, poDir) {
  const english = {};
  for (const [key, text] of Object.entries(require(path.resolve(pageDir, 'page_words.js')))) {
    if (!key.startsWith(PREFIX)) throw new Error(`platform/web/page_words.js: the key ${key} does not start with ${PREFIX}`);
    english[key.slice(PREFIX.length)] = text;
  }
  const table = { en: english };
  for (const code of listedLanguages(poDir)) {
    const file = path.join(poDir, `${code}.po`);
    if (!fs.existsSync(file)) throw new Error(`po/LINGUAS lists ${code}, but there is no ${file}`);
    const made = spawnSync('msgfmt', ['--check', '-o', '-', file], { maxBuffer: 1 << 26 });
    if (made.error) throw new Error(`msgfmt: ${made.error.message} (Debian's gettext)`);
    if (made.status !== 0) throw new Error(`msgfmt --check ${file}: ${made.stderr.toString().trim()}`);
    const texts = moTexts(made.stdout, file), words = {}, missing = [];
    for (const [key, text] of Object.entries(english)) {
      const said = texts.get(`${PREFIX}${key}\x04${text}`);
      // A text the catalogue does not translate (yet) is said in English.
      if (!said) { missing.push(key); words[key] = text; continue; }
      // A translation fills in what the English does, no more and no less.
      if (names(said) !== names(text)) {
        throw new Error(`${file}: the page's text ${PREFIX}${key} must hold ${names(text) || 'no {name}'} as its English does, not ${names(said) || 'none'}: "${said}"`);
      }
      words[key] = said;
    }
    if (missing.length) console.warn(`web: ${file} does not translate ${missing.map((k) => PREFIX + k).join(', ')}: the page says them in English`);
    table[code] = words;
  }
  return table;
}

module.exports = { pageTexts };
