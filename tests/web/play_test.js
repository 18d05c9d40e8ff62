#!/usr/bin/env node
// The browser build played in headless Chromium, as a player on a phone would: the loading bar,
// the launch picture that stands in for the program while it loads, the menu, a question answered
// right (a tap) and wrong (a click), a hint paid by the rewarded
// advertisement, the game over and its continue, then a reload that finds the progress, the
// storage's moments, a damaged store, a second tab, a broken scene, a site gone wrong and a
// portrait that never comes. Clicks,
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

    // 1. The first load, on a slow line so the loading bar can be seen.
    step = 'loading';
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 40, downloadThroughput: 1.5e6, uploadThroughput: 1e6 });
    const requested = [], refused = [];
    page.on('request', (r) => requested.push(r.url()));
    page.on('response', (r) => { if (r.status() >= 400) refused.push(`${r.url()} (HTTP ${r.status()})`); });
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
    const handOver = await screenDifference(page, loadingScreen, firstScreen, [0.70, 0.86]);
    console.log(`  the launch picture and the program's first frame differ by ${handOver.toFixed(2)} of 255 (the bar left out)`);
    if (!(handOver < 6)) fail(`the program's first frame is not the launch picture (they differ by ${handOver.toFixed(1)} of 255)`);
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // 2. The menu.
    step = 'menu';
    await waitFor('the menu', async () => (await scene()) === 1);
    await button('ButtonStart');
    const portraitsBefore = requested.filter((u) => /\/players\/\d+\.png$/.test(u)).length;
    if (portraitsBefore > 3) fail(`the menu fetched ${portraitsBefore} portraits; only the next questions' are due`);
    if (!requested.some((u) => u.endsWith('/pitchquiz.data'))) fail('the menu\'s files were not fetched as one package');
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
    await page.reload();
    await waitFor('the menu after the damage', async () => {
      try { return (await scene()) === 1; } catch (e) { return false; }
    }, 60000);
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
    await second.close();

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
    // the game starts: once the runtime is ready, when the package's files are in, whichever of
    // the program and the package came first.)
    step = 'broken scene';
    const broken = await browser.newPage();
    await broken.evaluateOnNewDocument(() => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (m) => {
          module = m;
          const ready = m.onRuntimeInitialized;
          m.onRuntimeInitialized = function () {
            m.FS.writeFile('/scenes/2-game.json', '{"objects": [ this is not JSON');
            if (ready) ready.apply(this, arguments);
          };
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
      { what: 'pitchquiz.data missing', faults: [{ path: /\/pitchquiz\.data$/, fault: '404' }], says: /^pitchquiz: the game could not be loaded \(pitchquiz\.data: Not Found\)/ },
      { what: 'pitchquiz.data cut short', faults: [{ path: /\/pitchquiz\.data$/, fault: 'short' }], says: /pitchquiz\.data holds \d+ bytes, not \d+/ },
      { what: 'pitchquiz.data cut short, in Turkish', faults: [{ path: /\/pitchquiz\.data$/, fault: 'short' }], prepare: inTurkish,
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
      const f = await faulty([{ path: /\/pitchquiz\.wasm$/, fault: 'stall' }], prepare);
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

    // 11. A portrait the site never sends: its question waits for it only as long as the page's
    // patience (shortened here), then plays with the picture left blank, and says so. (In a
    // browser that gives the page no IndexedDB: the game plays, and says its progress is not kept.)
    step = 'a portrait that never comes';
    {
      const f = await faulty([{ path: /\/players\/\d+\.png$/, fault: 'stall' }],
        () => { Object.defineProperty(window, 'indexedDB', { get: () => undefined }); });
      const q = f.p;
      await waitFor('the menu', async () => { try { return (await q.evaluate(() => window.Module.pitchquizProbe('scene'))).scene === 1; } catch (e) { return false; } }, 30000);
      if (!f.said.some((l) => /^pitchquiz: store: this browser gives the page no storage/.test(l))) fail('without IndexedDB the page did not say its progress is not kept');
      await q.evaluate(() => { window.Module.pitchquizFiles.stallMs = 1000; });
      await q.keyboard.press('Enter');
      // (A page held by its wait answers nothing: each look gives up after a moment.)
      const answer = await waitFor('the question to play without its picture', () => Promise.race([q.evaluate(() => {
        const r = window.Module.pitchquizProbe('answer right');
        return r.error ? null : r;
      }), sleep(2000).then(() => null)]), 15000);
      if (!f.said.some((l) => /^pitchquiz: picture: content\/players\/\d+\.png: the site sent nothing for 1 s; the picture is left blank$/.test(l)))
        fail(`the page did not say which picture it gave up on (${f.said.filter((l) => /pitchquiz/.test(l)).join(' | ')})`);
      await sleep(1200);  // the question's entrance
      const box = await q.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
      await q.touchscreen.tap(box.x + ((answer.x + answer.w / 2) * box.w) / canvasW, box.y + ((answer.y + answer.h / 2) * box.h) / canvasH);
      await waitFor('the right verdict without the picture', () => q.evaluate(() => JSON.stringify(window.Module.pitchquizProbe('dump')).includes('"sprite":"frame_correct"')), 15000);
      await q.screenshot({ path: path.join(out, 'portrait-never-came.png') });
      console.log('  shot portrait-never-came.png');
      await f.done();
    }

    const real = errors.filter((e) => !/ResizeObserver/.test(e));
    if (real.length) fail(`the page raised: ${real.join('; ')}`);
    console.log('web: every step held');
  } catch (e) {
    console.error(`pitchquiz: web test, step "${step}": ${e.message}`);
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(`pitchquiz: web test: ${e.stack || e}`); process.exit(1); });
