#!/usr/bin/env node
// The browser build with a services server: the page, given --services, makes its account,
// reports the score of a question answered right to the server through the page's fetch (the
// server's CORS answer for the page's origin), and after a reload its leaderboard display shows
// the world's board with the player's rank. The server is a small one in this script (the API's
// JSON, its state in memory), on another port, so another origin, than the site.
//   node tests/web/online_test.js [SITE_DIR] [OUT_DIR]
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
const board = [];  // {player, score, at}
const seen = [];

function fail(message) { throw new Error(message); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, check, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const v = await check();
    if (v) return v;
    await sleep(50);
  }
  fail(`timed out waiting for ${what}`);
}

// The services server: only the site's origin gets CORS headers, as the real one is configured.
function servicesServer(origin) {
  const tokens = new Map();
  for (let i = 0; i < 6; i++) board.push({ player: `p-${900 + i}`, score: 5 + 3 * i, at: i });
  return http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      const cors = req.headers.origin === origin
        ? { 'Access-Control-Allow-Origin': origin, Vary: 'Origin' } : {};
      const send = (status, json) => {
        res.writeHead(status, { 'Content-Type': 'application/json', ...cors });
        res.end(JSON.stringify(json));
      };
      seen.push(`${req.method} ${req.url}`);
      if (req.method === 'OPTIONS') {
        res.writeHead(204, { ...cors, 'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
          'Access-Control-Allow-Headers': 'Authorization, Content-Type', 'Access-Control-Max-Age': '600' });
        return res.end();
      }
      const url = new URL(req.url, 'http://x');
      if (req.method === 'POST' && url.pathname === '/v1/players') {
        const token = `token-${tokens.size}-${Math.random().toString(36).slice(2)}`;
        const player = `p-${100 + tokens.size}`;
        tokens.set(token, player);
        return send(201, { player, token });
      }
      const player = tokens.get((req.headers.authorization || '').replace(/^Bearer /, ''));
      if (!player) return send(401, { error: 'unknown_token' });
      const j = body ? JSON.parse(body) : {};
      if (req.method === 'POST' && url.pathname === '/v1/scores') {
        let mine = board.find((e) => e.player === player);
        if (!mine) board.push(mine = { player, score: 0, at: board.length });
        if (j.score > mine.score + 1) return send(422, { error: 'impossible_score' });
        const accepted = j.score > mine.score;
        if (accepted) { mine.score = j.score; mine.at = board.length + seen.length; }
        return send(200, { best: mine.score, accepted });
      }
      if (req.method === 'POST' && url.pathname === '/v1/achievements') return send(200, { percent: j.percent });
      if (req.method === 'POST' && url.pathname === '/v1/events') return send(200, { accepted: j.events.length, duplicates: 0 });
      if (req.method === 'GET' && url.pathname.startsWith('/v1/leaderboards/')) {
        const ranked = board.filter((e) => e.score > 0).sort((a, b) => b.score - a.score || a.at - b.at)
          .map((e, i) => ({ rank: i + 1, player: e.player, score: e.score }));
        const me = ranked.find((e) => e.player === player) || null;
        const around = me ? ranked.slice(Math.max(0, me.rank - 3), me.rank + 2) : [];
        return send(200, { top: ranked.slice(0, 10), me, around, players: ranked.length });
      }
      send(404, { error: 'not_found' });
    });
  });
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) fail(`no site at ${site} (run scripts/web/build.sh)`);
  fs.mkdirSync(out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-chromium-online-'));
  const siteServer = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s)); });
  const base = `http://127.0.0.1:${siteServer.address().port}/`;
  const services = servicesServer(base.replace(/\/$/, ''));
  await new Promise((resolve) => services.listen(0, '127.0.0.1', resolve));
  const servicesUrl = `http://127.0.0.1:${services.address().port}`;
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  let step = 'start';
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewport({ width: 412, height: 860, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    // The page's own Module gets the command line a publisher's page would give it.
    await page.evaluateOnNewDocument((url) => {
      let m;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get() { return m; },
        set(v) { if (v && !v.arguments) v.arguments = ['--data-dir', '/data', '--services', url]; m = v; },
      });
    }, servicesUrl);
    const probe = (cmd) => page.evaluate((c) => window.Module.pitchquizProbe(c), cmd);
    const toPage = async (r) => {
      const box = await page.evaluate(() => {
        const b = document.getElementById('canvas').getBoundingClientRect();
        return { x: b.left, y: b.top, w: b.width, h: b.height };
      });
      return { x: box.x + ((r.x + r.w / 2) * box.w) / canvasW, y: box.y + ((r.y + r.h / 2) * box.h) / canvasH };
    };
    const rectOf = (cmd) => waitFor(cmd, async () => { const r = await probe(cmd); return r.error ? null : r; });
    const click = async (cmd) => { const p = await toPage(await rectOf(cmd)); await page.mouse.click(p.x, p.y); };
    const shot = async (name) => {
      await sleep(150);
      await page.screenshot({ path: path.join(out, `${name}.png`) });
      console.log(`  shot ${name}.png`);
    };

    step = 'a score reported';
    await page.goto(base);
    await waitFor('the menu', async () => { try { return (await probe('scene')).scene === 1; } catch (e) { return false; } }, 60000);
    await click('button ButtonStart');
    await waitFor('the game screen', async () => (await probe('scene')).scene === 2);
    await sleep(1200);
    await click('answer right');
    await waitFor('the score on the server', async () => seen.includes('POST /v1/scores'), 15000);
    if (!seen.includes('POST /v1/players')) fail('no account was made');

    step = 'the rank';
    await sleep(2000);  // the page's store reaches the browser's storage
    await page.reload();
    await waitFor('the menu again', async () => { try { return (await probe('scene')).scene === 1; } catch (e) { return false; } }, 60000);
    // (A press before the menu's sign-in has completed starts one and opens nothing: press again.)
    await waitFor('the leaderboard display', async () => {
      if ((await probe('world')).open) return true;
      // The second start asks for a rating, which may come up a turn after the menu is the
      // scene: declined whenever it is up (its event goes to the server too), as it covers the
      // menu's buttons.
      if ((await probe('button ButtonRateNo')).error === undefined) {
        await click('button ButtonRateNo');
        await sleep(200);
      }
      await click('button ButtonLeaderboard');
      await sleep(400);
      return (await probe('world')).open;
    }, 15000);
    let last = null;
    const world = await waitFor('the world board', async () => {
      last = await probe('world');
      return last.state === 'online' ? last : null;
    }, 15000).catch((e) => fail(`${e.message} (the display: ${JSON.stringify(last)}; the server saw ${seen.join(', ')})`));
    if (!world.me || world.me.rank !== 7 || world.me.score !== 1 || world.players !== 7)
      fail(`the display does not show the rank the server gave (${JSON.stringify(world)})`);
    if ([...seen].filter((s) => s === 'POST /v1/players').length !== 1) fail(`the reload made another account (${seen})`);
    // The leaderboard as the server ranks it, on screen.
    console.log(`  rank ${world.me.rank} of ${world.players}, as the server ranks it`);
    await shot('online-leaderboard');
    if (errors.length) fail(`the page raised: ${errors.join('; ')}`);
    console.log('online web: every step held');
  } catch (e) {
    console.error(`pitchquiz: online web test, step "${step}": ${e.message}`);
    process.exitCode = 1;
  } finally {
    // A browser that does not close (a page stuck in a failed step) holds the run no longer.
    await Promise.race([browser.close(), sleep(10000)]);
    siteServer.close();
    services.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The verdict ends the process: a failed step may leave pages, timers and servers of its own
// behind, which would otherwise keep it waiting for ever.
main().then(() => process.exit(process.exitCode || 0),
  (e) => { console.error(`pitchquiz: online web test: ${e.stack || e}`); process.exit(1); });
