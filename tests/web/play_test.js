#!/usr/bin/env node
// The browser build played in headless Chromium, as a player on a phone would: the loading bar,
// the launch picture that stands in for the program while it loads, the menu, a question answered
// right (a tap) and wrong (a click), a hint paid by the rewarded
// advertisement, the game over and its continue, then a reload that finds the progress, the
// storage's moments, a damaged store, a second tab, a broken scene, a site gone wrong and a
// portrait the site withholds. Clicks,
// taps and keys are real input events on the page; the page's probe (pitchquiz_probe) only says
// where a button is, which answer is right, and plays the viewer of the advertisement.
//   node tests/web/play_test.js [SITE_DIR] [OUT_DIR]
// Screenshots land in OUT_DIR (default tests/web/out). Exit code 0: every step held.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../scripts/web/serve.js');
const { seal } = require('../../scripts/web/seal_site.js');

const site = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web/site'));
const out = path.resolve(process.argv[3] || path.join(__dirname, 'out'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const canvasW = 1080, canvasH = 1920;

function fail(message) { throw new Error(message); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, check, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await sleep(50);
  }
  fail(`timed out waiting for ${what}`);
}

// How far two screenshots of the page differ over the stage (the canvas's box), leaving out a
// band of it (rows from skip[0] to skip[1], shares of its height): the mean difference of the
// red, green and blue of every pixel, 0 to 255. Decoded by the page itself.
async function screenDifference(page, a, b, skip) {
  return page.evaluate(async (a, b, skip) => {
    const pixels = async (png) => {
      const img = new Image();
      img.src = `data:image/png;base64,${png}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    const [pa, pb] = [await pixels(a), await pixels(b)];
    const box = document.getElementById('stage').getBoundingClientRect();
    let sum = 0, n = 0;
    for (let y = Math.ceil(box.top); y < Math.floor(box.bottom); y++) {
      const share = (y - box.top) / box.height;
      if (share >= skip[0] && share <= skip[1]) continue;
      for (let x = Math.ceil(box.left); x < Math.floor(box.right); x++) {
        const i = (y * pa.width + x) * 4;
        sum += Math.abs(pa.data[i] - pb.data[i]) + Math.abs(pa.data[i + 1] - pb.data[i + 1]) + Math.abs(pa.data[i + 2] - pb.data[i + 2]);
        n += 3;
      }
    }
    return sum / n;
  }, a, b, skip);
}

// The page point of a canvas point, for any page: the canvas keeps the game's shape, so it maps whole.
async function canvasPoint(p, r) {
  const box = await p.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  return { x: box.x + ((r.x + r.w / 2) * box.w) / canvasW, y: box.y + ((r.y + r.h / 2) * box.h) / canvasH };
}
const probeIn = (p, cmd) => p.evaluate((c) => { try { return window.Module.pitchquizProbe(c); } catch (e) { return { error: String(e) }; } }, cmd);
const sceneIn = async (p) => (await probeIn(p, 'scene')).scene;
const buttonIn = (p, name) => waitFor(`the button ${name}`, async () => { const r = await probeIn(p, `button ${name}`); return r.error ? null : r; });

// A save the browser refuses, made by a fault planted in IndexedDB's own calls: whenSaved()
// rejects, the page tells the player once in their language, the save is tried again, and once
// the browser keeps it the state clears. The change is a real one: a click on the sound switch.
const refusals = {
  // The browser's storage is full: the put itself throws.
  quota: () => {
    window.pitchquizPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () { throw new DOMException('the quota of this site is used up', 'QuotaExceededError'); };
  },
  // The transaction that holds the save aborts after its writes were asked for.
  abort: () => {
    const put = window.pitchquizPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () { const r = put.apply(this, arguments); this.transaction.abort(); return r; };
  },
};
async function refusedSave(p, fault, says, shotPath) {
  await p.bringToFront();
  await p.evaluate(() => window.Module.pitchquizStorage.whenSaved());
  await p.evaluate(refusals[fault]);
  const sound = (await probeIn(p, 'button ButtonSoundOn')).error ? 'ButtonSoundOff' : 'ButtonSoundOn';
  const at = await canvasPoint(p, await buttonIn(p, sound));
  const changes = await p.evaluate(() => window.Module.pitchquizStorage.changes);
  await p.mouse.click(at.x, at.y);
  await waitFor('the switch to change the store', () => p.evaluate((n) => window.Module.pitchquizStorage.changes > n, changes), 5000);
  const outcome = await p.evaluate(() => Promise.race([
    window.Module.pitchquizStorage.whenSaved().then(() => 'resolved', (e) => `rejected: ${e.message}`),
    new Promise((r) => setTimeout(() => r('still waiting after 10 s'), 10000))]));
  if (!/^rejected: pitchquiz: store: the browser refused the save \(/.test(outcome)) fail(`with a ${fault} refusal whenSaved() was ${outcome}`);
  const told = await waitFor('the notice of the refused save', () => p.evaluate(() => {
    const n = document.getElementById('notice');
    return n.className === 'shown' && getComputedStyle(n).opacity === '1' && window.pitchquizStorageNotice;
  }), 3000);
  if (!says.test(told)) fail(`the refused save (${fault}) told: ${told}`);
  await sleep(100);
  await p.screenshot({ path: shotPath });
  console.log(`  shot ${path.basename(shotPath)}`);
  // Tried again (1 s later, then 2 s) and refused again: the player was told once.
  await waitFor('the save to be tried again', () => p.evaluate(() => window.Module.pitchquizStorage.failed >= 2), 8000);
  const times = await p.evaluate(() => window.pitchquizStorageNotices);
  if (times !== 1) fail(`the refused save was told ${times} times`);
  // The browser keeps saves again: the next try holds the change, and the state clears.
  await p.evaluate(() => { IDBObjectStore.prototype.put = window.pitchquizPut; });
  const kept = await p.evaluate(() => Promise.race([
    window.Module.pitchquizStorage.whenSaved().then(() => 'resolved', (e) => `rejected: ${e.message}`),
    new Promise((r) => setTimeout(() => r('still waiting after 15 s'), 15000))]));
  const after = await p.evaluate(() => ({ refused: window.Module.pitchquizStorage.refused, notice: document.getElementById('notice').className }));
  if (kept !== 'resolved' || after.refused || after.notice) fail(`after the browser kept saves again: whenSaved() ${kept}, ${JSON.stringify(after)}`);
  await p.evaluate(() => { window.pitchquizStorageNotices = 0; window.Module.pitchquizStorage.failed = 0; });
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) fail(`no site at ${site} (run scripts/web/build.sh)`);
  fs.mkdirSync(out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-chromium-'));
  const server = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s)); });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  const errors = [];
  let step = 'start';
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    const logs = [];
    page.on('console', (m) => {
      logs.push(m.text());
      if (/^pitchquiz: /.test(m.text())) console.log(`  page: ${m.text()}`);
    });
    await page.setViewport({ width: 412, height: 860, deviceScaleFactor: 1, isMobile: true, hasTouch: true });

    const probe = (cmd) => page.evaluate((c) => window.Module.pitchquizProbe(c), cmd);
    const scene = async () => (await probe('scene')).scene;
    const shot = async (name) => {
      await sleep(120);  // the frame after the change is on screen
      await page.screenshot({ path: path.join(out, `${name}.png`) });
      console.log(`  shot ${name}.png`);
    };
    // The page point of a canvas point: the canvas keeps the game's shape, so it maps whole.
    const toPage = async (r) => {
      const box = await page.evaluate(() => {
        const b = document.getElementById('canvas').getBoundingClientRect();
        return { x: b.left, y: b.top, w: b.width, h: b.height };
      });
      return { x: box.x + ((r.x + r.w / 2) * box.w) / canvasW, y: box.y + ((r.y + r.h / 2) * box.h) / canvasH };
    };
    const button = async (name) => waitFor(`the button ${name}`, async () => {
      const r = await probe(`button ${name}`);
      return r.error ? null : r;
    });
    const click = async (name) => { const p = await toPage(await button(name)); await page.mouse.click(p.x, p.y); };
    const tap = async (name) => { const p = await toPage(await button(name)); await page.touchscreen.tap(p.x, p.y); };
    const answerRect = (which) => waitFor(`a ${which} answer`, async () => {
      const r = await probe(`answer ${which}`);
      return r.error ? null : r;
    });
    const store = async (key) => { const v = await probe(`store ${key}`); return v.absent ? null : v.value; };
    const shown = async (name) => (await probe(`button ${name}`)).error === undefined;
    const showsSprite = async (sprite) => JSON.stringify(await probe('dump')).includes(`"sprite":"${sprite}"`);

    // 0. What the server answers, as a host should: the best precompressed copy the browser takes
    // (q=0 refuses one), Vary on files that have copies, the program's hashed files cached for
    // ever, the rest revalidated by ETag (304 for the copy the browser holds, not another one).
    step = 'the server\'s answers';
    {
      const ask = (file, headers = {}) => new Promise((resolve, reject) => {
        http.get(`${base}${file}`, { headers }, (res) => {
          let n = 0;
          res.on('data', (d) => { n += d.length; });
          res.on('end', () => resolve({ status: res.statusCode, bytes: n, h: res.headers }));
        }).on('error', reject);
      });
      const wasmName = fs.readdirSync(site).find((f) => /^pitchquiz\.[0-9a-f]{12}\.wasm$/.test(f));
      const size = (f) => fs.statSync(path.join(site, f)).size;
      const cases = [
        { file: wasmName, ae: 'gzip, deflate, br', enc: 'br', bytes: size(`${wasmName}.br`), cache: 'public, max-age=31536000, immutable' },
        { file: wasmName, ae: 'br;q=0, gzip', enc: 'gzip', bytes: size(`${wasmName}.gz`) },
        { file: wasmName, ae: 'identity', enc: undefined, bytes: size(wasmName), type: 'application/wasm' },
        { file: wasmName, ae: undefined, enc: undefined, bytes: size(wasmName) },
        { file: '', ae: 'br', enc: 'br', bytes: size('index.html.br'), cache: 'no-cache', type: 'text/html; charset=utf-8' },
        { file: 'launch.jpg', ae: 'br', enc: undefined, bytes: size('launch.jpg'), cache: 'no-cache', vary: undefined },
        { file: 'manifest.webmanifest', ae: 'br', enc: 'br', type: 'application/manifest+json' },
      ];
      for (const c of cases) {
        const r = await ask(c.file, c.ae === undefined ? {} : { 'Accept-Encoding': c.ae });
        const got = { status: r.status, enc: r.h['content-encoding'], length: Number(r.h['content-length']), bytes: r.bytes,
          cache: r.h['cache-control'], vary: r.h.vary, type: r.h['content-type'] };
        const bad = got.status !== 200 || got.enc !== c.enc || got.length !== got.bytes || (c.bytes !== undefined && got.bytes !== c.bytes)
          || (c.cache && got.cache !== c.cache) || ('vary' in c ? got.vary !== c.vary : got.vary !== 'Accept-Encoding') || (c.type && got.type !== c.type);
        if (bad) fail(`/${c.file} asked with Accept-Encoding: ${c.ae} answered ${JSON.stringify(got)}`);
        if (!r.h.etag) fail(`/${c.file} has no ETag`);
        const again = await ask(c.file, { ...(c.ae === undefined ? {} : { 'Accept-Encoding': c.ae }), 'If-None-Match': r.h.etag });
        if (again.status !== 304 || again.bytes) fail(`/${c.file} revalidated answered ${again.status} with ${again.bytes} bytes`);
      }
      const index = await ask('', { 'Accept-Encoding': 'br' });
      const other = await ask('', { 'Accept-Encoding': 'gzip', 'If-None-Match': index.h.etag });
      if (other.status !== 200 || other.h['content-encoding'] !== 'gzip') fail(`the brotli copy's ETag revalidated the gzip one (${other.status})`);
    }

    // 1. The first load, on a slow line so the loading bar can be seen.
    step = 'loading';
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 40, downloadThroughput: 1.5e6, uploadThroughput: 1e6 });
    const requested = [], refused = [];
    page.on('request', (r) => requested.push(r.url()));
    page.on('response', (r) => { if (r.status() >= 400) refused.push(`${r.url()} (HTTP ${r.status()})`); });
    // What travels: the answer's encoding and its bytes on the line, up to the menu.
    const wire = { bytes: 0, asked: {}, encoding: {}, ids: {} };
    cdp.on('Network.requestWillBeSentExtraInfo', (e) => { wire.asked[e.requestId] = e.headers['Accept-Encoding'] || e.headers['accept-encoding'] || ''; });
    cdp.on('Network.responseReceived', (e) => {
      wire.ids[e.requestId] = new URL(e.response.url).pathname;
      wire.encoding[wire.ids[e.requestId]] = (e.response.headers['Content-Encoding'] || e.response.headers['content-encoding'] || 'identity');
    });
    cdp.on('Network.loadingFinished', (e) => { if (!wire.menu) wire.bytes += e.encodedDataLength; });
    await page.goto(base);
    await waitFor('the loading bar to move', () => page.evaluate(() => (window.pitchquizLoaded || 0) > 0.25), 30000);
    await shot('loading');
    const barShown = await page.evaluate(() => {
      const c = document.getElementById('cover');
      return getComputedStyle(c).display !== 'none' && parseFloat(document.getElementById('fill').style.width) > 0;
    });
    if (!barShown) fail('the loading bar is not shown while the game loads');
    // The launch picture is on screen before the program is, and is the picture its first frame
    // draws: the screen hardly changes as the program takes over (the bar's band aside).
    const launch = await page.evaluate(() => {
      const img = document.getElementById('launch');
      return { shown: getComputedStyle(img).display !== 'none' && img.complete && img.naturalWidth > 0,
        at: window.pitchquizLaunchShownAt, programAt: window.pitchquizFirstFrameAt };
    });
    if (!launch.shown || launch.at === undefined || launch.programAt !== undefined)
      fail(`the launch picture is not on screen while the program loads (${JSON.stringify(launch)})`);
    const loadingScreen = await page.screenshot({ encoding: 'base64' });
    await waitFor('the first frame', () => page.evaluate(() => window.pitchquizFirstFrameAt !== undefined), 60000);
    await sleep(120);
    const firstScreen = await page.screenshot({ encoding: 'base64' });
    // The bar counted the compressed answers' bytes against their sizes: it came to the end, and
    // no further.
    const bar = await page.evaluate(() => window.pitchquizLoadedBytes);
    if (!bar || bar.got < 0.98 * bar.all || bar.got > 1.01 * bar.all) fail(`the loading bar ended at ${JSON.stringify(bar)} bytes`);
    const handOver = await screenDifference(page, loadingScreen, firstScreen, [0.70, 0.86]);
    console.log(`  the launch picture and the program's first frame differ by ${handOver.toFixed(2)} of 255 (the bar left out)`);
    if (!(handOver < 6)) fail(`the program's first frame is not the launch picture (they differ by ${handOver.toFixed(1)} of 255)`);
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // 2. The menu.
    step = 'menu';
    await waitFor('the menu', async () => (await scene()) === 1);
    await button('ButtonStart');
    wire.menu = true;
    // The program travels compressed: brotli when the browser asks for it (it does), else gzip.
    const wasmId = Object.keys(wire.ids).find((id) => /\/pitchquiz\.[0-9a-f]{12}\.wasm$/.test(wire.ids[id]));
    const wasmEncoding = wire.encoding[wire.ids[wasmId]], wasmAsked = wire.asked[wasmId] || '';
    const expected = /\bbr\b/.test(wasmAsked) ? 'br' : /\bgzip\b/.test(wasmAsked) ? 'gzip' : 'identity';
    if (!wasmId || wasmEncoding !== expected) fail(`the program came as ${wasmEncoding}, asked with Accept-Encoding: ${wasmAsked}`);
    console.log(`  on the line before the menu: ${(wire.bytes / 1e6).toFixed(2)} MB (the program as ${wasmEncoding}; asked for ${wasmAsked})`);
    const portraitsBefore = requested.filter((u) => /\/players\/\d+\.webp$/.test(u)).length;
    // The next questions' only: three on a quick line, up to ten when the first portraits came
    // slowly (app/platform_parts_web.cpp fetches further ahead on a slow line, as this one was).
    if (portraitsBefore > 10) fail(`the menu fetched ${portraitsBefore} portraits; only the next questions' are due`);
    if (!requested.some((u) => /\/pitchquiz\.[0-9a-f]{12}\.data$/.test(u))) fail('the menu\'s files were not fetched as one package');
    await shot('menu');
    // Added to a home screen it is an app of its own: the browser finds the page installable.
    const manifest = await cdp.send('Page.getAppManifest');
    const installable = await cdp.send('Page.getInstallabilityErrors');
    if (!manifest.url || manifest.errors.length || installable.installabilityErrors.length)
      fail(`the page is not installable (${JSON.stringify({ manifest: manifest.url, errors: manifest.errors, installable: installable.installabilityErrors })})`);

    // Sound: the page may not start it before a gesture; the first click does, and the switch
    // mutes and unmutes it as on the desktop.
    step = 'sound';
    const audioState = () => page.evaluate(() => window.Module.pitchquizAudioState());
    // (Headless Chromium lets a page start sound before a gesture, so only the after is checked.)
    console.log(`  sound before the first gesture: ${await audioState()}`);
    await click('ButtonSoundOn');
    await waitFor('the sound to start after the first click', async () => (await audioState()) === 'running');
    await waitFor('the switch to show muted', () => shown('ButtonSoundOff'));
    let audio = await probe('audio');
    if (!audio.open || !audio.music) fail(`the music does not play (${JSON.stringify(audio)})`);
    if (audio.master !== 0 || (await store('Sound')) !== '0') fail(`the switch did not mute (${JSON.stringify(audio)})`);
    await click('ButtonSoundOff');
    await waitFor('the switch to show sound on', () => shown('ButtonSoundOn'));
    audio = await probe('audio');
    if (audio.master !== 128 || (await store('Sound')) !== '1') fail(`the switch did not unmute (${JSON.stringify(audio)})`);

    // 3. A question, answered right with a tap. Its portrait came while the menu was up.
    step = 'question';
    await waitFor('the first question\'s portrait on the menu', () => page.evaluate(() => window.Module.pitchquizFiles.fetched >= 1), 15000);
    await click('ButtonStart');
    await waitFor('the game screen', async () => (await scene()) === 2);
    let right = await answerRect('right');
    await waitFor('answers that take input', async () => (await probe('dump')) && (await shown('Answer0')));
    await sleep(1200);  // the question's entrance
    await shot('question');
    const firstWait = await page.evaluate(() => window.Module.pitchquizFiles.waitedFor.filter((u) => /players/.test(u)));
    if (firstWait.length) fail(`the first question waited for its portrait (${firstWait}) though the menu had time to fetch it`);
    right = await answerRect('right');
    const rp = await toPage(right);
    await page.touchscreen.tap(rp.x, rp.y);
    await waitFor('the answer\'s sound effect', async () => (await probe('audio')).effects > 0, 3000);
    // The chosen button flashes for a moment of suspense; the verdict is the frame's look.
    await waitFor('the right verdict', () => showsSprite('frame_correct'), 10000);
    await shot('verdict-right');
    await waitFor('the checkpoint of a right answer', async () => (await store('GAMECHECKPOINT')) === '1');
    await button('ButtonNext');

    // 4. The next question by key, then a hint paid by the rewarded advertisement.
    step = 'hint';
    await page.keyboard.press('Enter');
    await waitFor('the second question', async () => !(await shown('ButtonNext')) && (await shown('ButtonHint')), 10000);
    await sleep(1200);
    await click('ButtonHint');
    await waitFor('the rewarded advertisement', async () => (await probe('rewarded')).onScreen);
    // A tab in the background does not watch it: its countdown holds until the tab is back.
    const elsewhere = await browser.newPage();
    await waitFor('the advertisement to know the page is hidden', async () => (await probe('rewarded')).away, 5000);
    await page.bringToFront();
    await elsewhere.close();
    await waitFor('the advertisement to know the page is back', async () => !(await probe('rewarded')).away, 5000);
    await shot('rewarded');
    await probe('ad earn');
    await probe('ad close');
    await waitFor('the hint to take a wrong answer away', async () => {
      let hidden = 0;
      for (const n of ['Answer0', 'Answer1', 'Answer2', 'Answer3']) if (!(await shown(n))) hidden++;
      return hidden === 1;
    });
    await sleep(400);
    await shot('hint');

    // 5. A wrong answer (a click): game over, then continue through the advertisement.
    step = 'game over';
    const wrong = await toPage(await answerRect('wrong'));
    await page.mouse.click(wrong.x, wrong.y);
    await waitFor('the wrong verdict', () => showsSprite('frame_wrong'), 10000);
    await shot('verdict-wrong');
    // The game's end shows an interstitial advertisement first: its close button is clicked.
    await waitFor('the interstitial advertisement', async () => (await probe('fullscreen')).onScreen, 10000);
    await sleep(300);
    await shot('interstitial');
    await waitFor('the interstitial to close', async () => {
      const f = await probe('fullscreen');
      if (!f.onScreen) return true;
      const p = await toPage(f.close);
      await page.mouse.click(p.x, p.y);
      await sleep(300);
      return false;
    }, 15000);
    await waitFor('the game over panel', () => shown('ButtonContinue'), 10000);
    await sleep(500);
    await shot('game-over');
    const checkpoint = await store('GAMECHECKPOINT');
    await click('ButtonContinue');
    await waitFor('the rewarded advertisement', async () => (await probe('rewarded')).onScreen);
    await probe('ad earn');
    await probe('ad close');
    await waitFor('the game to go on', async () => !(await shown('ButtonContinue')) && (await shown('ButtonHint')), 10000);

    // 6. Reload: the progress is in the browser's storage once its save finished.
    // Portraits came ahead of their questions: none of the questions so far had to wait.
    // (How many files a question waited for depends on the machine's pace: said, not checked.)
    const files = await page.evaluate(() => ({ fetched: window.Module.pitchquizFiles.fetched, waitedFor: window.Module.pitchquizFiles.waitedFor }));
    console.log(`  files fetched: ${files.fetched}; waited for: ${files.waitedFor.join(', ') || 'none'}`);

    step = 'reload';
    await page.evaluate(() => window.Module.pitchquizStorage.whenSaved());
    const score = await store('GAMESCORE');
    await page.reload();
    await waitFor('the first frame after the reload', () => page.evaluate(() => window.pitchquizFirstFrameAt !== undefined), 60000);
    await waitFor('the menu after the reload', async () => (await scene()) === 1);
    const after = await store('GAMECHECKPOINT');
    if (after !== checkpoint) fail(`the checkpoint was ${checkpoint} before the reload and ${after} after it`);
    if ((await store('GAMESCORE')) !== score) fail('the best score did not survive the reload');

    // 6a. Records in the store's database that are not the game's (a key outside /data, an entry
    // of another shape): left aside and named, and the game plays on the progress it kept.
    step = 'stray records';
    const idb = (work) => page.evaluate(async (work) => {
      const db = await new Promise((resolve, reject) => { const r = indexedDB.open('/data'); r.onsuccess = () => resolve(r.result); r.onerror = reject; });
      const tx = db.transaction(['FILE_DATA'], 'readwrite'), files = tx.objectStore('FILE_DATA');
      let keys = null;
      if (work === 'plant') {
        files.put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array([1, 2, 3]) }, 'stray-key');
        files.put({ something: 'else' }, '/data/odd-record');
      } else {
        const r = files.getAllKeys();
        r.onsuccess = () => { keys = r.result; };
      }
      await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onabort = () => reject(tx.error); });
      db.close();
      return keys;
    }, work);
    await idb('plant');
    let said = logs.length;
    await page.reload();
    await waitFor('the menu after the stray records', async () => { try { return (await scene()) === 1; } catch (e) { return false; } }, 60000);
    const storeLines = logs.slice(said).filter((l) => /^pitchquiz: store: /.test(l));
    const asideLine = /^pitchquiz: store: 2 records of the browser storage are not the game's and were left aside under pitchquiz-aside\/[^/ ]+\/: "\/data\/odd-record" \(not a file or folder record\), "stray-key" \(not a path under \/data\); the game plays on the rest of the store$/;
    if (storeLines.length !== 1 || !asideLine.test(storeLines[0])) fail(`with stray records the page said: ${storeLines.join(' | ') || 'nothing'}`);
    if ((await store('GAMECHECKPOINT')) !== checkpoint || (await store('GAMESCORE')) !== score) fail('the progress beside the stray records was not played on');
    const keysNow = await idb('keys');
    const asideKeys = keysNow.filter((k) => /^pitchquiz-aside\/[^/]+\/(stray-key|\/data\/odd-record)$/.test(k));
    if (asideKeys.length !== 2 || keysNow.includes('stray-key') || keysNow.includes('/data/odd-record')) fail(`the stray records were not moved aside: ${keysNow.join(' ')}`);

    // 6b. What the browser keeps is one moment of /data: a write that lands while a sync waits
    // for IndexedDB (as a checkpoint rewrites a store and restarts its -wal) goes into the next
    // sync, never beside the older files of this one; a write in the same millisecond as the
    // sync before it is kept too. The files are the page's own, beside the game's stores.
    step = 'storage moments';
    const moments = await page.evaluate(async () => {
      const FS = window.Module.FS, storage = window.Module.pitchquizStorage;
      const A = '/data/moment-a', B = '/data/moment-b', text = (e) => (e ? new TextDecoder().decode(e.contents) : '-');
      FS.writeFile(A, '1');
      FS.writeFile(B, '1');
      await storage.whenSaved();
      const seen = [];  // what IndexedDB holds right after each writing transaction
      const transaction = IDBDatabase.prototype.transaction;
      let landing = null;  // runs as the sync first asks the browser for a transaction
      IDBDatabase.prototype.transaction = function (names, mode) {
        const tx = transaction.apply(this, arguments);
        if (landing) { const w = landing; landing = null; w(); }
        if (mode === 'readwrite' && this.name === '/data') {
          const read = transaction.call(this, ['FILE_DATA'], 'readonly');
          const a = read.objectStore('FILE_DATA').get(A), b = read.objectStore('FILE_DATA').get(B);
          read.oncomplete = () => seen.push(`${text(a.result)},${text(b.result)}`);
        }
        return tx;
      };
      const now = Date.now;
      try {
        landing = () => { FS.writeFile(B, '2'); FS.writeFile(A, '3'); };
        FS.writeFile(A, '2');
        await storage.whenSaved();
        const t = now();
        Date.now = () => t;  // the file system's clock stands still: equal time stamps
        FS.writeFile(A, '4');
        await storage.whenSaved();
        FS.writeFile(A, '5');
        await storage.whenSaved();
      } finally {
        Date.now = now;
        IDBDatabase.prototype.transaction = transaction;
      }
      FS.unlink(A);
      FS.unlink(B);
      await storage.whenSaved();
      const db = await new Promise((resolve, reject) => { const r = indexedDB.open('/data'); r.onsuccess = () => resolve(r.result); r.onerror = reject; });
      const left = await new Promise((resolve) => {
        const r = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').getAllKeys();
        r.onsuccess = () => resolve(r.result.filter((k) => /moment-/.test(k)));
      });
      db.close();
      return { seen, left };
    });
    // The folder was at these moments (A,B; 2,2 and -,2 between two writes of one step); anything else
    // is two moments mixed, or a lost write.
    const wereReal = ['1,1', '2,1', '2,2', '3,2', '4,2', '5,2', '-,2', '-,-'];
    const mixed = moments.seen.filter((m) => !wereReal.includes(m));
    if (mixed.length) fail(`IndexedDB held a folder that never was: ${mixed.join(' ')} (all: ${moments.seen.join(' ')})`);
    if (!moments.seen.includes('5,2')) fail(`the write in the sync's millisecond was not kept (${moments.seen.join(' ')})`);
    if (moments.left.length) fail(`removed files are still stored: ${moments.left.join(' ')}`);

    // 7. A store the browser kept damaged: set aside, and the game starts on a fresh one.
    step = 'damaged store';
    await page.evaluate(() => {
      window.Module.FS.writeFile('/data/progress.db', 'this is not a database, it is damage');
      return window.Module.pitchquizStorage.whenSaved();
    });
    await page.evaluate(() => new Promise((resolve) => window.Module.FS.syncfs(false, resolve)));
    said = logs.length;
    await page.reload();
    await waitFor('the menu after the damage', async () => {
      try { return (await scene()) === 1; } catch (e) { return false; }
    }, 60000);
    if (logs.slice(said).some((l) => /left aside/.test(l))) fail('the records set aside were reported again at the next start');
    const aside = await page.evaluate(() => window.Module.FS.readdir('/data').filter((f) => /^progress\.db\.damaged-[0-9-]+$/.test(f)));
    if (aside.length !== 1) fail(`the damaged store was not set aside (found ${JSON.stringify(aside)})`);
    if ((await store('GAMECHECKPOINT')) !== null && (await store('GAMECHECKPOINT')) !== '0')
      fail('the fresh store after the damage holds a checkpoint');

    if (refused.length) fail(`the site refused what the page asked for: ${refused.join(', ')}`);
    const noSound = logs.filter((l) => /AUDIO: no sound/.test(l));
    if (noSound.length) fail(`the game said: ${noSound[0]}`);
    // 7b. A second tab of the site while the first plays: it says so in the player's language
    // (Turkish here, the browser's), writes nothing and starts no game; once the first tab is
    // closed it starts the game from what that tab saved last (a save made while it waited).
    step = 'two tabs';
    const second = await browser.newPage();
    second.on('pageerror', (e) => errors.push(e.message));
    await second.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', { get: () => ['tr-TR', 'tr'] }));
    await second.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
    await second.goto(base);
    const waiting = await waitFor('the second tab to say the game runs elsewhere', () => second.evaluate(() => window.pitchquizAlreadyRunning));
    if (!/^Pitch Quiz zaten çalışıyor /.test(waiting)) fail(`the second tab said: ${waiting}`);
    await second.screenshot({ path: path.join(out, 'second-tab.png') });
    console.log('  shot second-tab.png');
    const soundBefore = await store('Sound');
    await page.bringToFront();  // the player goes back to the first tab
    await click(soundBefore === '0' ? 'ButtonSoundOff' : 'ButtonSoundOn');  // the first tab plays on
    await waitFor('the first tab to keep the switch', async () => (await store('Sound')) === (soundBefore === '0' ? '1' : '0'));
    await page.evaluate(() => window.Module.pitchquizStorage.whenSaved());
    const soundSaved = await store('Sound');
    const idle = await second.evaluate(() => ({ state: window.Module.pitchquizTab.state, started: window.pitchquizFirstFrameAt !== undefined,
      changes: window.Module.pitchquizStorage.changes, saved: window.Module.pitchquizStorage.saved }));
    if (idle.state !== 'waiting' || idle.started || idle.changes || idle.saved) fail(`the waiting tab did something: ${JSON.stringify(idle)}`);
    await page.close();
    await waitFor('the second tab to start the game', async () => {
      try { return (await second.evaluate(() => window.Module.pitchquizProbe('scene'))).scene === 1; } catch (e) { return false; }
    });
    const taken = await second.evaluate(() => window.Module.pitchquizProbe('store Sound'));
    if (taken.value !== soundSaved) fail(`the second tab started with Sound ${JSON.stringify(taken)}; the first tab saved ${soundSaved}`);
    step = 'a refused save, in Turkish';
    await refusedSave(second, 'quota', /^İlerlemeniz kaydedilemiyor Tarayıcı kaydetmeyi reddetti/, path.join(out, 'save-refused-tr.png'));
    await second.close();

    // 7c. A phone: every button of the scenes is a tap target of 48 CSS px or more on a 360x640
    // screen; a refused save is told there in English. Turned on its side (915x412, 640x360) the
    // page asks to turn it upright, never on a desktop's window of that size, and "Play anyway"
    // plays a question in the narrow column.
    step = 'a phone';
    {
      const phoneSite = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s)); });
      const phone = await browser.newPage();
      phone.on('pageerror', (e) => errors.push(e.message));
      const upright = { width: 360, height: 640, isMobile: true, hasTouch: true };
      await phone.setViewport(upright);
      await phone.goto(`http://127.0.0.1:${phoneSite.address().port}/`);
      await waitFor('the menu on a phone', async () => { try { return (await sceneIn(phone)) === 1; } catch (e) { return false; } }, 30000);
      if (await phone.evaluate(() => window.pitchquizSideways)) fail('an upright phone was asked to turn');
      const targets = await phone.evaluate((canvasW) => {
        const FS = window.Module.FS, scale = document.getElementById('canvas').getBoundingClientRect().width / canvasW, found = [];
        const walk = (file, o) => {
          if (!o || typeof o !== 'object') return;
          if (o.button && Array.isArray(o.rect)) found.push({ file, name: o.name, w: o.rect[2] * scale, h: o.rect[3] * scale });
          Object.values(o).forEach((v) => walk(file, v));
        };
        FS.readdir('/scenes').filter((f) => f.endsWith('.json')).forEach((f) => walk(f, JSON.parse(FS.readFile(`/scenes/${f}`, { encoding: 'utf8' }))));
        return { scale, found };
      }, canvasW);
      if (Math.abs(targets.scale - 1 / 3) > 0.01 || targets.found.length < 20) fail(`the scenes' buttons were not found (${JSON.stringify(targets)})`);
      const small = targets.found.filter((t) => t.w < 48 || t.h < 48);
      if (small.length) fail(`tap targets under 48 CSS px at 360x640: ${small.map((t) => `${t.file} ${t.name} ${t.w.toFixed(1)}x${t.h.toFixed(1)}`).join(', ')}`);
      console.log(`  ${targets.found.length} buttons of the scenes, the smallest ${Math.min(...targets.found.map((t) => Math.min(t.w, t.h))).toFixed(1)} CSS px`);
      const adClose = (await probeIn(phone, 'fullscreen')).close;
      console.log(`  the advertisements' close button (drawn by the ad network): ${(adClose.w * targets.scale).toFixed(1)}x${(adClose.h * targets.scale).toFixed(1)} CSS px`);
      if (adClose.w * targets.scale < 48 || adClose.h * targets.scale < 48) fail('the advertisements\' close button is under 48 CSS px at 360x640');
      step = 'a refused save, in English';
      await refusedSave(phone, 'abort', /^Your progress is not being saved The browser refused to keep it/, path.join(out, 'save-refused-en.png'));

      step = 'a phone on its side';
      const turnShown = () => phone.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
      for (const [w, h] of [[915, 412], [640, 360]]) {
        await phone.setViewport({ width: w, height: h, isMobile: true, hasTouch: true });
        // (The page hears the turn a moment after its style sheet shows the cover.)
        await waitFor(`the page at ${w}x${h} to ask to turn the phone`, async () => (await turnShown()) && phone.evaluate(() => window.pitchquizSideways), 5000);
        const cover = await phone.evaluate(() => ({ title: document.getElementById('turnTitle').textContent,
          button: document.getElementById('anyway').getBoundingClientRect().height, sideways: window.pitchquizSideways }));
        if (cover.title !== 'Turn your phone upright' || cover.button < 48 || !cover.sideways) fail(`the cover at ${w}x${h}: ${JSON.stringify(cover)}`);
        await sleep(100);
        await phone.screenshot({ path: path.join(out, `landscape-${w}x${h}.png`) });
        console.log(`  shot landscape-${w}x${h}.png`);
      }
      const anyway = await (await phone.$('#anyway')).boundingBox();
      await phone.touchscreen.tap(anyway.x + anyway.width / 2, anyway.y + anyway.height / 2);
      await waitFor('the cover to go', async () => !(await turnShown()), 3000);
      const start = await canvasPoint(phone, await buttonIn(phone, 'ButtonStart'));
      await phone.touchscreen.tap(start.x, start.y);
      await waitFor('a question on the phone on its side', async () => (await sceneIn(phone)) === 2, 15000);
      await buttonIn(phone, 'Answer0');
      await sleep(1200);  // the question's entrance
      const right = await canvasPoint(phone, await waitFor('the right answer', async () => { const r = await probeIn(phone, 'answer right'); return r.error ? null : r; }));
      await phone.touchscreen.tap(right.x, right.y);
      await waitFor('the right verdict on its side', async () => JSON.stringify(await probeIn(phone, 'dump')).includes('"sprite":"frame_correct"'), 10000);
      await phone.screenshot({ path: path.join(out, 'landscape-playing.png') });
      console.log('  shot landscape-playing.png');
      // Turkish, from the start: the cover speaks the player's language while the game loads.
      const tr = await browser.newPage();
      await tr.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', { get: () => ['tr-TR', 'tr'] }));
      await tr.setViewport({ width: 915, height: 412, isMobile: true, hasTouch: true });
      await tr.goto(`http://127.0.0.1:${phoneSite.address().port}/`);
      const trTitle = await waitFor('the Turkish cover', () => tr.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none' &&
        `${document.getElementById('turnTitle').textContent} / ${document.getElementById('anyway').textContent}`), 10000);
      if (trTitle !== 'Telefonunuzu dik tutun / Yine de oyna') fail(`the Turkish cover said: ${trTitle}`);
      await tr.screenshot({ path: path.join(out, 'landscape-915x412-tr.png') });
      console.log('  shot landscape-915x412-tr.png');
      await tr.close();
      await phone.close();  // (its tab holds the game's lock)
      // A desktop's window of a phone's size on its side is not a phone. (A page of its own: a
      // change of the touch emulation reloads a page.)
      const desk = await browser.newPage();
      await desk.setViewport({ width: 915, height: 412 });
      await desk.goto(`http://127.0.0.1:${phoneSite.address().port}/`);
      await waitFor('the desktop window\'s first frame', () => desk.evaluate(() => window.pitchquizFirstFrameAt !== undefined), 30000);
      if (await desk.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none' || window.pitchquizSideways))
        fail('a desktop window of 915x412 was asked to turn the phone');
      await desk.close();
      phoneSite.close();
    }

    // 8. A plain static host (no isolation headers) plays the game, and so does another site's
    // page holding it in a frame (another origin: another port of 127.0.0.1), as portals embed it.
    step = 'a plain host and a frame';
    // (Each on a server of its own: a first start for each, with no rate prompt over the menu.)
    const plain = () => new Promise((resolve) => { const s = serve(site, 0, () => resolve(s), { isolate: false }); });
    const bare = await plain(), framed = await plain();
    const host = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(`<!doctype html><title>A portal</title><body style="margin:0"><iframe id="game" src="http://127.0.0.1:${framed.address().port}/"
        style="border:0;width:412px;height:780px" allow="autoplay"></iframe></body>`);
    });
    await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
    try {
      const plays = async (frameOf, label) => {
        await waitFor(`the menu ${label}`, async () => {
          try { return (await frameOf().evaluate(() => window.Module.pitchquizProbe('scene'))).scene === 1; } catch (e) { return false; }
        }, 30000);
        const said = await frameOf().evaluate(() => window.pitchquizProblem);
        if (said) fail(`${label} the page said: ${said}`);
      };
      const other = await browser.newPage();
      await other.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
      await other.goto(`http://127.0.0.1:${bare.address().port}/`);
      if (await other.evaluate(() => self.crossOriginIsolated)) fail('the plain host isolated the page');
      await plays(() => other.mainFrame(), 'from a plain host');
      await other.keyboard.press('Enter');
      await waitFor('a question from a plain host', async () => (await other.evaluate(() => window.Module.pitchquizProbe('scene'))).scene === 2, 15000);
      await other.screenshot({ path: path.join(out, 'plain-host.png') });
      console.log('  shot plain-host.png');
      await other.close();
      const portal = await browser.newPage();
      await portal.setViewport({ width: 412, height: 780 });
      await portal.goto(`http://127.0.0.1:${host.address().port}/`);
      const frame = () => portal.frames().find((f) => f !== portal.mainFrame());
      await waitFor('the game\'s frame', () => frame() && frame().url().startsWith(`http://127.0.0.1:${framed.address().port}`), 10000);
      await plays(frame, 'in another site\'s frame');
      const box = await (await portal.$('#game')).boundingBox();
      const start = await waitFor('the start button in the frame', async () => {
        const r = await frame().evaluate(() => window.Module.pitchquizProbe('button ButtonStart'));
        return r.error ? null : r;
      });
      const canvasBox = await frame().evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
      await portal.mouse.click(box.x + canvasBox.x + ((start.x + start.w / 2) * canvasBox.w) / canvasW,
        box.y + canvasBox.y + ((start.y + start.h / 2) * canvasBox.h) / canvasH);
      await waitFor('a question in the frame', async () => (await frame().evaluate(() => window.Module.pitchquizProbe('scene'))).scene === 2, 15000);
      await waitFor('the frame\'s answers', async () => !(await frame().evaluate(() => window.Module.pitchquizProbe('answer right'))).error, 15000);
      await sleep(1200);  // the question's entrance
      await portal.screenshot({ path: path.join(out, 'in-a-frame.png') });
      console.log('  shot in-a-frame.png');
      await portal.close();
    } finally { bare.close(); framed.close(); host.close(); }

    // 9. A broken scene other than the splash: the page checks it just after the first frame,
    // and stops the game with its message. (The scene is broken in the page's file system, before
    // the game starts; this site's service worker serves the page by now.)
    step = 'broken scene';
    const broken = await browser.newPage();
    await broken.evaluateOnNewDocument(() => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (m) => {
          module = m;
          // Once the package is in the file system (it may come before or after the runtime,
          // the more so from the service worker's store), the start held until then.
          m.preRun = [() => {
            m.addRunDependency('broken scene');
            const t = setInterval(() => {
              try { m.FS.stat('/scenes/2-game.json'); } catch (e) { return; }
              clearInterval(t);
              m.FS.writeFile('/scenes/2-game.json', '{"objects": [ this is not JSON');
              m.removeRunDependency('broken scene');
            }, 5);
          }];
        },
      });
    });
    await broken.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
    await broken.goto(base);
    const stopped = await waitFor('the page to stop on the broken scene', () => broken.evaluate(() => window.pitchquizProblem), 30000);
    if (!/^pitchquiz: .*2-game\.json/.test(stopped)) fail(`the page said: ${stopped}`);
    if (!(await broken.evaluate(() => window.pitchquizFirstFrameAt))) fail('the broken scene held up the first frame');
    await broken.screenshot({ path: path.join(out, 'broken-scene.png') });
    console.log('  shot broken-scene.png');
    await broken.close();

    // 10. A site gone wrong, or a browser that will not keep anything: the page says what is wrong
    // and never stands silent (the first problem it says stays said), or plays on without it.
    step = 'a site gone wrong';
    const faulty = async (faults, prepare) => {
      const server = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s), { faults }); });
      const p = await browser.newPage();
      const said = [];
      p.on('console', (m) => said.push(m.text()));
      await p.evaluateOnNewDocument(() => { window.pitchquizStallMs = 1000; });  // the page's patience, shortened
      if (prepare) await p.evaluateOnNewDocument(prepare);
      await p.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
      await p.goto(`http://127.0.0.1:${server.address().port}/`);
      return { p, said, done: async () => { await p.close(); server.close(); } };
    };
    // The page's own words follow the browser's language, as the game's do.
    const inTurkish = () => Object.defineProperty(navigator, 'languages', { get: () => ['tr-TR', 'tr'] });
    const sayings = [
      { what: 'pitchquiz.data missing', faults: [{ path: /\/pitchquiz\.[0-9a-f]{12}\.data$/, fault: '404' }], says: /^pitchquiz: the game could not be loaded \(pitchquiz\.data: Not Found\)/ },
      { what: 'pitchquiz.data cut short', faults: [{ path: /\/pitchquiz\.[0-9a-f]{12}\.data$/, fault: 'short' }], says: /pitchquiz\.data holds \d+ bytes, not \d+/ },
      // A browser whose WebAssembly has no exceptions of its own, which the program is built with.
      { what: 'no WebAssembly exceptions', faults: [], prepare: () => { WebAssembly.validate = () => false; },
        says: /^Pitch Quiz cannot start in this browser: it needs WebAssembly exceptions\. Please open it in a recent/ },
      { what: 'pitchquiz.data cut short, in Turkish', faults: [{ path: /\/pitchquiz\.[0-9a-f]{12}\.data$/, fault: 'short' }], prepare: inTurkish,
        says: /^pitchquiz: oyun yüklenemedi \(pitchquiz\.data \d+ bayt, \d+ değil\)\. Yeniden denemek için sayfayı yenileyin\.$/ },
    ];
    for (const c of sayings) {
      const f = await faulty(c.faults, c.prepare);
      const said = await waitFor(`the page to say ${c.what}`, () => f.p.evaluate(() => window.pitchquizProblem), 15000);
      await sleep(300);  // what comes after it (the other download's progress) leaves it standing
      const onScreen = await f.p.evaluate(() => document.getElementById('status').textContent);
      if (!c.says.test(said) || !said.startsWith(onScreen)) fail(`with ${c.what} the page said "${said}", and shows "${onScreen}"`);
      if (c.what === 'pitchquiz.data missing') await f.p.screenshot({ path: path.join(out, 'data-missing.png') });
      await f.done();
    }
    console.log('  shot data-missing.png');
    for (const [prepare, says] of [[null, /^Still loading… the site has sent nothing/], [inTurkish, /^Hâlâ yükleniyor… site 1 saniyedir hiçbir şey göndermedi/]]) {
      const f = await faulty([{ path: /\/pitchquiz\.[0-9a-f]{12}\.wasm$/, fault: 'stall' }], prepare);
      await waitFor('the page to say the download stands still', () => f.p.evaluate(() => window.pitchquizStalled === 'download'), 15000);
      const onScreen = await f.p.evaluate(() => document.getElementById('status').textContent);
      if (!says.test(onScreen)) fail(`a stalled download shows "${onScreen}"`);
      if (prepare) await f.p.screenshot({ path: path.join(out, 'stalled-turkish.png') });
      await f.done();
    }
    console.log('  shot stalled-turkish.png');
    {
      // A site without its launch picture starts as before, on the plain cover.
      const f = await faulty([{ path: /\/launch\.jpg$/, fault: '404' }]);
      await waitFor('the page without its launch picture to show the plain cover', () => f.p.evaluate(() =>
        window.pitchquizNoLaunchPicture && getComputedStyle(document.querySelector('#cover h1')).display !== 'none'), 15000);
      await waitFor('the game without its launch picture to start', () => f.p.evaluate(() => window.pitchquizFirstFrameAt), 30000);
      const said = await f.p.evaluate(() => window.pitchquizProblem);
      if (said) fail(`without its launch picture the page said: ${said}`);
      await f.done();
    }
    {
      const f = await faulty([], () => { indexedDB.open = () => ({}); });  // a request that never answers
      await waitFor('the page to say the storage does not answer', () => f.p.evaluate(() => window.pitchquizStalled === 'storage'), 15000);
      await f.done();
    }
    {
      const file = await browser.newPage();
      await file.goto(`file://${path.join(site, 'index.html')}`);
      const said = await waitFor('the page opened as a file to say it needs a server', () => file.evaluate(() => window.pitchquizProblem), 10000);
      if (!/must be opened from a web server/.test(said)) fail(`opened as a file the page said: ${said}`);
      await file.close();
    }

    // 11. A portrait the site withholds: the question shows without it, its photo card says so (in
    // the player's language) with a retry, and its answers take no tap. Once the site sends it
    // again, the retry (a real tap) brings the photo and the answers take taps again. (The English
    // run is in a browser that gives the page no IndexedDB: the game plays, and says its progress
    // is not kept.)
    step = 'a portrait withheld';
    const withheldRuns = [
      { lang: 'English', says: /^THE PHOTO HAS NOT COME/, shotName: 'portrait-withheld.png',
        prepare: () => { Object.defineProperty(window, 'indexedDB', { get: () => undefined }); } },
      { lang: 'Turkish', says: /^FOTOĞRAF GELMEDİ/, shotName: 'portrait-withheld-turkish.png',
        prepare: () => { Object.defineProperty(navigator, 'languages', { get: () => ['tr-TR', 'tr'] }); } },
    ];
    for (const run of withheldRuns) {
      const faults = [{ path: /\/players\/\d+\.webp$/, fault: 'stall' }];
      const f = await faulty(faults, run.prepare);
      const q = f.p;
      const qProbe = (cmd) => q.evaluate((c) => window.Module.pitchquizProbe(c), cmd);
      const qObject = async (name) => (await qProbe('dump')).objects.find((o) => o.name === name) || {};
      const qTap = async (r) => {
        const box = await q.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
        await q.touchscreen.tap(box.x + ((r.x + r.w / 2) * box.w) / canvasW, box.y + ((r.y + r.h / 2) * box.h) / canvasH);
      };
      await waitFor('the menu', async () => { try { return (await qProbe('scene')).scene === 1; } catch (e) { return false; } }, 30000);
      if (run.lang === 'English' && !f.said.some((l) => /^pitchquiz: store: this browser gives the page no storage/.test(l)))
        fail('without IndexedDB the page did not say its progress is not kept');
      // Into the game with a tap on its start button once the menu shows it.
      const start = await waitFor('the start button', async () => { const r = await qProbe('button ButtonStart'); return r.error ? null : r; }, 15000);
      await qTap(start);
      await waitFor('the game screen', async () => (await qProbe('scene')).scene === 2, 15000);
      const retry = await waitFor(`the photo card to say, in ${run.lang}, that the photo has not come`, async () => {
        const r = await qProbe('button ButtonPhotoRetry');
        return r.error ? null : r;
      }, 20000);
      const said = (await qObject('TextPhotoMissing')).text || '';
      if (!run.says.test(said)) fail(`the card says "${said}" in ${run.lang}`);
      if ((await qObject('QuizPhoto')).sprite) fail('the card shows a photo that never came');
      await sleep(300);
      await q.screenshot({ path: path.join(out, run.shotName) });
      console.log(`  shot ${run.shotName}`);
      // The answers wait: a tap on the right name and the key 1 are taken by nothing.
      const rightRect = await qProbe('answer right');
      if (rightRect.error) fail(`the waiting question shows no answers (${rightRect.error})`);
      await qTap(rightRect);
      await q.keyboard.press('1');
      await sleep(1800);  // past the moment a verdict would show
      const dump = JSON.stringify(await qProbe('dump'));
      if (/"sprite":"frame_(correct|wrong)"/.test(dump)) fail('an answer was judged while its photo had not come');
      const checkpoint = await qProbe('store GAMECHECKPOINT');
      if (!checkpoint.absent) fail(`the wait stored a checkpoint (${JSON.stringify(checkpoint)})`);
      // The site sends portraits again; the retry brings the photo, and the answers take taps.
      faults.length = 0;
      await qTap(retry);
      const photo = await waitFor('the photo after the retry', async () => (await qObject('QuizPhoto')).sprite, 15000);
      if ((await qObject('PhotoNotice')).shown) fail('the card still says the photo has not come');
      await sleep(200);
      await qTap(await qProbe('answer right'));
      await waitFor('the right verdict once the photo came', () => q.evaluate(() => JSON.stringify(window.Module.pitchquizProbe('dump')).includes('"sprite":"frame_correct"')), 10000);
      console.log(`  ${run.lang}: the withheld photo ${photo} came with the retry and the answer counted`);
      await f.done();
    }

    // 11b. Spanish, a language the game speaks by its catalogue alone (po/es.po, locale/es.mo in
    // the data package, and the page's words written in from it): the browser's language chooses
    // it for the page's words and the game's, its letters are in the page's font, and the settings
    // list it by its own name.
    step = 'Spanish';
    {
      const f = await faulty([], () => {
        Object.defineProperty(navigator, 'languages', { get: () => ['es-ES', 'es'] });
        Object.defineProperty(navigator, 'language', { get: () => 'es-ES' });
      });
      const q = f.p;
      const qProbe = (cmd) => q.evaluate((c) => window.Module.pitchquizProbe(c), cmd);
      const qText = async (name) => ((await qProbe('dump')).objects.find((o) => o.name === name) || {}).text;
      const qTapButton = async (name) => {
        const r = await waitFor(`the button ${name}`, async () => { const b = await qProbe('button ' + name); return b.error ? null : b; }, 15000);
        const box = await q.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
        await q.touchscreen.tap(box.x + ((r.x + r.w / 2) * box.w) / canvasW, box.y + ((r.y + r.h / 2) * box.h) / canvasH);
      };
      await waitFor('the menu', async () => { try { return (await qProbe('scene')).scene === 1; } catch (e) { return false; } }, 30000);
      if ((await q.evaluate(() => document.documentElement.lang)) !== 'es') fail('the page did not take the browser\'s Spanish');
      // The page's own words come from the same catalogue: the cover a phone on its side shows.
      const cover = await q.evaluate(() => `${document.getElementById('turnTitle').textContent} / ${document.getElementById('anyway').textContent}`);
      if (cover !== 'Pon el teléfono en vertical / Jugar igualmente') fail(`the page's cover in Spanish says "${cover}"`);
      const progress = await waitFor('the menu in Spanish', async () => { const t = await qText('TextProgress'); return /^PREGUNTA /.test(t || '') ? t : null; }, 15000);
      await qTapButton('ButtonSettings');
      const row = await waitFor('the settings in Spanish', async () => { const t = await qText('TextLanguage'); return t === 'IDIOMA: SISTEMA' ? t : null; }, 10000);
      const music = await qText('TextMusic');
      if (music !== 'MÚSICA: SÍ') fail(`the settings' music row says "${music}"`);
      await sleep(300);
      await q.screenshot({ path: path.join(out, 'settings-spanish.png') });
      console.log(`  Spanish: "${progress}", "${row}", "${music}"; shot settings-spanish.png`);
      await f.done();
    }

    // 12. Offline after the first visit: the site's server gone, a reload opens the game from
    // the service worker's store and plays a question. Then an update served while a tab plays:
    // the new build installs beside the running one and waits; the tab plays on with its own
    // build's files, and the next start, once that tab is gone, runs the new build.
    step = 'offline';
    {
      const listen = (dir, port) => new Promise((resolve) => { const s = serve(dir, port, () => resolve(s), { isolate: false }); });
      const stop = (s) => { s.closeAllConnections(); s.close(); };
      let server1 = await listen(site, 0);
      const port = server1.address().port, origin = `http://127.0.0.1:${port}/`;
      const open = async () => {
        const p = await browser.newPage();
        p.on('pageerror', (e) => errors.push(e.message));
        await p.setViewport({ width: 412, height: 860, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
        return p;
      };
      const probeIn = (p, cmd) => Promise.race([p.evaluate((c) => window.Module && window.Module.pitchquizProbe ? window.Module.pitchquizProbe(c) : { error: 'not yet' }, cmd),
        sleep(2000).then(() => ({ error: 'busy' }))]).catch(() => ({ error: 'gone' }));
      const menuIn = (p, label) => waitFor(`the menu ${label}`, async () => (await probeIn(p, 'scene')).scene === 1, 30000);
      // Start from the menu (a later start may ask to rate the game first: not now).
      const questionIn = async (p, label) => {
        await waitFor(`the start button ${label}`, async () => !(await probeIn(p, 'button ButtonStart')).error);
        await sleep(1000);  // the menu's entrance, and a rate prompt's
        await waitFor(`a question ${label}`, async () => {
          if ((await probeIn(p, 'scene')).scene === 2) return !(await probeIn(p, 'answer right')).error && !(await probeIn(p, 'button Answer0')).error;
          const no = await probeIn(p, 'button ButtonRateNo'), start = await probeIn(p, 'button ButtonStart');
          if (!no.error) await tapIn(p, no); else if (!start.error) await tapIn(p, start);
          await sleep(700);
          return false;
        }, 20000);
      };
      const tapIn = async (p, r) => {
        const box = await p.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
        await p.touchscreen.tap(box.x + ((r.x + r.w / 2) * box.w) / canvasW, box.y + ((r.y + r.h / 2) * box.h) / canvasH);
      };
      const buildOf = (p) => p.evaluate(() => window.pitchquizBuild.js);
      const cachesOf = (p) => p.evaluate(() => caches.keys());
      const worker = (p) => p.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return { controlled: !!navigator.serviceWorker.controller, active: r && r.active ? r.active.state : null,
          waiting: r && r.waiting ? r.waiting.state : null };
      });
      const t1 = await open();
      await t1.goto(origin);
      await menuIn(t1, 'on the first visit');
      const build1 = await buildOf(t1);
      await waitFor('the service worker to serve the first visit', async () => {
        const w = await worker(t1);
        return w.controlled && w.active === 'activated';
      });
      // The portraits the menu fetched before the worker served the page are kept too.
      await waitFor('the first question\'s portraits kept', () => t1.evaluate(async () =>
        (await (await caches.open('pitchquiz-portraits')).keys()).length >= 1), 10000);
      // The advertisements' art, which the page fetches once the menu stands, is kept as it passes.
      await waitFor('the advertisements\' art kept', () => t1.evaluate(async () => {
        const name = (await caches.keys()).find((k) => k.startsWith('pitchquiz-site-'));
        const kept = (await (await caches.open(name)).keys()).map((r) => r.url);
        return ['house_interstitial_1', 'house_interstitial_2', 'house_rewarded'].every((n) => kept.some((u) => u.endsWith(`/content/ui/${n}.webp`)));
      }), 10000);
      stop(server1);
      await t1.reload();
      await menuIn(t1, 'with the server gone');
      if ((await buildOf(t1)) !== build1) fail(`offline the page ran ${await buildOf(t1)}, not ${build1}`);
      // The bar counted the worker's files (kept as they are, not as the host encoded them) to the end.
      const offlineBar = await t1.evaluate(() => window.pitchquizLoadedBytes);
      if (!offlineBar || offlineBar.got < 0.98 * offlineBar.all || offlineBar.got > 1.01 * offlineBar.all)
        fail(`offline the loading bar ended at ${JSON.stringify(offlineBar)} bytes`);
      await questionIn(t1, 'with the server gone');
      await sleep(1200);  // the question's entrance
      await t1.screenshot({ path: path.join(out, 'offline-start.png') });
      console.log('  shot offline-start.png');
      // The app added to a home screen opens the manifest's start_url: inside the worker's scope,
      // so it opens offline the same way (the manifest itself comes from the worker).
      const app = await t1.evaluate(async () => {
        const m = await (await fetch('manifest.webmanifest')).json(), scope = (await navigator.serviceWorker.getRegistration()).scope;
        const start = new URL(m.start_url, location.href).href, within = new URL(m.scope, location.href).href;
        return { start, within, scope, ok: start.startsWith(scope) && within.startsWith(scope) && start.startsWith(within) };
      });
      if (!app.ok) fail(`the installed app's start is outside the worker's scope: ${JSON.stringify(app)}`);
      const blank = await t1.evaluate(() => window.Module.pitchquizFiles.gaveUp);
      console.log(`  offline: pictures left blank: ${blank.join(', ') || 'none'}`);

      step = 'an update';
      // The second build: this site with its program's script changed, sealed again.
      const site2 = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-site-'));
      const link2 = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-link-'));
      try {
        for (const f of fs.readdirSync(site)) {
          if (f === 'content') fs.symlinkSync(path.join(site, f), path.join(site2, f));
          else fs.cpSync(path.join(site, f), path.join(site2, f), { preserveTimestamps: true });
        }
        const named = await t1.evaluate(() => window.pitchquizBuild);
        fs.writeFileSync(path.join(link2, 'pitchquiz.js'), fs.readFileSync(path.join(site, named.js), 'utf8') + '\n// a later build\n');
        fs.copyFileSync(path.join(site, named.wasm), path.join(link2, 'pitchquiz.wasm'));
        fs.copyFileSync(path.join(site, named.data), path.join(link2, 'pitchquiz.data'));
        const sealed = await seal({ link: link2, site: site2, page: path.join(__dirname, '../../platform/web') });
        const build2 = sealed.names.js;
        if (build2 === build1) fail('the second build has the first one\'s name');
        const server2 = await listen(site2, port);
        try {
          // The playing tab's worker finds the new build (as the browser looks now and then).
          await t1.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
          await waitFor('the new build to install and wait', async () => (await worker(t1)).waiting === 'installed', 20000);
          // The tab plays on: a right answer and the next question, from its own build's files.
          const right = await waitFor('the right answer', async () => { const r = await probeIn(t1, 'answer right'); return r.error ? null : r; });
          await tapIn(t1, right);
          await waitFor('the right verdict while the update waits', async () => !(await probeIn(t1, 'button ButtonNext')).error, 15000);
          await tapIn(t1, await waitFor('the next button', async () => { const r = await probeIn(t1, 'button ButtonNext'); return r.error ? null : r; }));
          await waitFor('the next question while the update waits', async () => (await probeIn(t1, 'button ButtonNext')).error
            && !(await probeIn(t1, 'button Answer0')).error, 15000);
          const used = await t1.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)
            .filter((u) => /\/pitchquiz\.[0-9a-f]{12}\.(js|wasm|data)$/.test(u)).map((u) => u.replace(/^.*\//, '')));
          const foreign = used.filter((u) => !Object.values(named).includes(u));
          if (foreign.length) fail(`the playing tab fetched another build's files: ${foreign.join(', ')}`);
          const both = (await cachesOf(t1)).filter((k) => k.startsWith('pitchquiz-site-'));
          if (both.length !== 2 || (await buildOf(t1)) !== build1) fail(`while the tab plays its build ${await buildOf(t1)} the stores are ${both.join(', ')}`);
          // The next start, once the tab is gone, runs the new build, and only its files are kept.
          await t1.close();
          const t2 = await open();
          await t2.goto(origin);
          await menuIn(t2, 'of the new build');
          if ((await buildOf(t2)) !== build2) fail(`the next start ran ${await buildOf(t2)}, not the new ${build2}`);
          await waitFor('the old build\'s files dropped', async () => {
            const kept = (await cachesOf(t2)).filter((k) => k.startsWith('pitchquiz-site-'));
            return kept.length === 1 && kept[0] === `pitchquiz-site-${sealed.version}`;
          }, 10000);
          await questionIn(t2, 'of the new build');
          await t2.close();
        } finally { stop(server2); }
      } finally {
        fs.rmSync(site2, { recursive: true, force: true });
        fs.rmSync(link2, { recursive: true, force: true });
      }
    }

    const real = errors.filter((e) => !/ResizeObserver/.test(e));
    if (real.length) fail(`the page raised: ${real.join('; ')}`);
    console.log('web: every step held');
  } catch (e) {
    console.error(`pitchquiz: web test, step "${step}": ${e.message}`);
    process.exitCode = 1;
  } finally {
    // A browser that does not close (a page stuck in a failed step) holds the run no longer.
    await Promise.race([browser.close(), sleep(10000)]);
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The verdict ends the process: a failed step may leave pages, timers and servers of its own
// behind, which would otherwise keep it waiting for ever.
main().then(() => process.exit(process.exitCode || 0),
  (e) => { console.error(`pitchquiz: web test: ${e.stack || e}`); process.exit(1); });
