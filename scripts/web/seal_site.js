#!/usr/bin/env node
// Seals a build of the browser game into its site: the program's three files (pitchquiz.js,
// .wasm, .data, as the link made them) go in under names that carry a hash of their content
// (pitchquiz.<hash>.wasm), so a host may cache them for ever and an old program can never meet a
// new .wasm; the page (index.html) is written naming exactly those files, with their sizes for
// its loading bar, and with its own words in every language of po/LINGUAS (page_texts.js); the service worker (sw.js) is written with the list of the build's files and
// their hashes; and every text and program file gets its precompressed copies (.br, .gz) that a
// host sends to a browser that asks for them. Files of an earlier build are removed.
//   node scripts/web/seal_site.js LINK_DIR SITE_DIR PAGE_DIR [PO_DIR]
// LINK_DIR holds the link's pitchquiz.js/.wasm/.data, SITE_DIR the site (its pictures, manifest
// and content already in place), PAGE_DIR the page's sources (platform/web: index.html, sw.js,
// page_words.js), PO_DIR the languages' catalogues (po/ beside platform/ when not given).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawn, spawnSync } = require('child_process');
const { pageTexts } = require('./page_texts.js');

const PROGRAM = ['js', 'wasm', 'data'];
const MARK = 'PITCHQUIZ_SEALED_BUILD';  // where index.html and sw.js take the build's description
const WORDS_MARK = 'PITCHQUIZ_PAGE_WORDS';  // where index.html takes its words, language by language
// What is worth compressing: text and the program. Pictures are compressed already.
const COMPRESSED = /\.(html|js|wasm|data|webmanifest|json|css|svg|txt)$/;
const HASHED = /^pitchquiz\.[0-9a-f]{12}\.(js|wasm|data)$/;

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// Writes a file only when its bytes change, so its time stamp (and a server's ETag) stays put.
function writeIfChanged(file, bytes) {
  if (fs.existsSync(file) && fs.readFileSync(file).equals(Buffer.from(bytes))) return;
  fs.writeFileSync(`${file}.tmp`, bytes);
  fs.renameSync(`${file}.tmp`, file);
}

// The template with a value in place of its mark (exactly one): the build's description, or
// the page's words.
function fill(template, name, value, mark = MARK) {
  const parts = template.split(mark);
  if (parts.length !== 2) throw new Error(`${name} must hold ${mark} exactly once (it holds it ${parts.length - 1} times)`);
  // (JSON in a script: a "</" of a text would end the script early.)
  return parts[0] + JSON.stringify(value).replace(/<\//g, '<\\/') + parts[1];
}

const hasZopfli = spawnSync('zopfli', ['-h'], { stdio: 'ignore' }).error === undefined;

function run(cmd, args, outFile) {
  return new Promise((resolve, reject) => {
    const out = fs.openSync(outFile, 'w');
    const child = spawn(cmd, args, { stdio: ['ignore', out, 'pipe'] });
    let err = '';
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', reject);
    child.on('close', (code) => {
      fs.closeSync(out);
      if (code === 0) resolve(); else reject(new Error(`${cmd} ${args.join(' ')}: exit ${code} ${err}`));
    });
  });
}

// FILE.br (brotli at its best, quality 11, the same library as the brotli tool) and FILE.gz
// (zopfli where it is installed: about 5 % smaller than gzip -9, for browsers without brotli).
// A copy newer than its file is kept: the program's files never change under their names.
async function compress(file) {
  const plain = fs.statSync(file);
  const fresh = (copy) => fs.existsSync(copy) && fs.statSync(copy).mtimeMs >= plain.mtimeMs;
  const jobs = [];
  if (!fresh(`${file}.br`)) {
    jobs.push(new Promise((resolve, reject) => {
      zlib.brotliCompress(fs.readFileSync(file), {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: plain.size },
      }, (err, out) => {
        if (err) return reject(err);
        fs.writeFileSync(`${file}.br.tmp`, out);
        fs.renameSync(`${file}.br.tmp`, `${file}.br`);
        resolve();
      });
    }));
  }
  if (!fresh(`${file}.gz`)) {
    jobs.push(hasZopfli
      ? run('zopfli', ['-c', file], `${file}.gz.tmp`).then(() => fs.renameSync(`${file}.gz.tmp`, `${file}.gz`))
      : new Promise((resolve, reject) => zlib.gzip(fs.readFileSync(file), { level: 9 }, (err, out) => {
        if (err) return reject(err);
        fs.writeFileSync(`${file}.gz`, out);
        resolve();
      })));
  }
  await Promise.all(jobs);
}

// The size of each answer the page may get for FILE: plain, br and gzip.
function sizes(file) {
  const s = { identity: fs.statSync(file).size };
  for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) if (fs.existsSync(file + ext)) s[enc] = fs.statSync(file + ext).size;
  return s;
}

async function seal({ link, site, page, po = path.join(page, '..', '..', 'po') }) {
  fs.mkdirSync(site, { recursive: true });
  // 1. The program under its content's names.
  const names = {};
  for (const ext of PROGRAM) {
    const from = path.join(link, `pitchquiz.${ext}`);
    if (!fs.existsSync(from)) throw new Error(`${from} is missing (the link makes it)`);
    const bytes = fs.readFileSync(from);
    names[ext] = `pitchquiz.${sha256(bytes).slice(0, 12)}.${ext}`;
    if (!fs.existsSync(path.join(site, names[ext]))) {
      fs.writeFileSync(path.join(site, `${names[ext]}.tmp`), bytes);
      fs.renameSync(path.join(site, `${names[ext]}.tmp`), path.join(site, names[ext]));
    }
  }
  // Nothing of an earlier build stays beside it (nor the plain names of an unsealed site).
  const current = new Set(Object.values(names));
  for (const f of fs.readdirSync(site)) {
    const base = f.replace(/\.(br|gz|tmp)$/, '');
    if ((HASHED.test(base) && !current.has(base)) || /^pitchquiz\.(js|wasm|data)$/.test(base)) fs.rmSync(path.join(site, f));
  }
  await Promise.all(Object.values(names).map((n) => compress(path.join(site, n))));

  // 2. The page, naming this build's files, with their sizes for the loading bar, and its words.
  const build = { js: names.js, wasm: names.wasm, data: names.data, sizes: {} };
  for (const ext of ['wasm', 'data']) build.sizes[names[ext]] = sizes(path.join(site, names[ext]));
  const html = fill(fs.readFileSync(path.join(page, 'index.html'), 'utf8'), 'index.html', build);
  writeIfChanged(path.join(site, 'index.html'), fill(html, 'index.html', pageTexts(page, po), WORDS_MARK));

  // 3. The service worker, with every file of the build (addresses from the site's root; the
  // page as the root itself, the address it is opened by) and its hash: what it keeps for playing
  // offline, checked as it is fetched. The advertisements' art is kept as the page fetches it
  // ("later": the page holds it back until the menu stands, and so does the worker). The
  // portraits are not in it (the worker keeps those the page asks for). The version names the
  // whole build.
  const own = [['./', 'index.html'], ...Object.values(names).map((n) => [n, n]),
    ...['manifest.webmanifest', 'launch.jpg', 'icon.png', 'icon-256.png'].map((n) => [n, n])];
  const ui = path.join(site, 'content/ui');
  if (fs.existsSync(ui)) for (const f of fs.readdirSync(ui).sort()) if (/\.(png|jpg|webp)$/.test(f)) own.push([`content/ui/${f}`, `content/ui/${f}`, true]);
  const files = own.filter(([, f]) => fs.existsSync(path.join(site, f)))
    .map(([url, f, later]) => ({ url, sha256: sha256(fs.readFileSync(path.join(site, f))), ...(later ? { later } : {}) }));
  const version = sha256(files.map((f) => `${f.url} ${f.sha256}`).join('\n')).slice(0, 12);
  writeIfChanged(path.join(site, 'sw.js'), fill(fs.readFileSync(path.join(page, 'sw.js'), 'utf8'), 'sw.js', { version, files }));

  // 4. The compressed copies of the rest of the site's own text files.
  await Promise.all(fs.readdirSync(site).filter((f) => COMPRESSED.test(f) && !current.has(f))
    .map((f) => compress(path.join(site, f))));
  return { version, names, files };
}

module.exports = { seal };

if (require.main === module) {
  const [link, site, page, po] = process.argv.slice(2);
  if (!link || !site || !page) {
    console.error('usage: node scripts/web/seal_site.js LINK_DIR SITE_DIR PAGE_DIR [PO_DIR]');
    process.exit(2);
  }
  seal({ link, site, page, ...(po ? { po } : {}) }).then((r) => console.log(`web: sealed build ${r.version} (${r.names.js}, ${r.names.wasm}, ${r.names.data})`),
    (e) => { console.error(`pitchquiz: sealing the site: ${e.message}`); process.exit(1); });
}
