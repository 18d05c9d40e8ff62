#!/usr/bin/env node
// Plays the game from a host in headless Chromium and says what the host sent: each of the site's
// own files' encoding, cache headers and type on a first visit, what a second visit asked for again
// (revalidated: 304, or not asked at all), and that the game reached a question.
//   node scripts/web/play_host.js URL [SHOT.png]     (puppeteer-core from tests/web/node_modules)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));

const url = process.argv[2];
const shotTo = process.argv[3];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, check, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) { const v = await check().catch(() => null); if (v) return v; await sleep(100); }
  throw new Error(`timed out waiting for ${what}`);
}

async function main() {
  if (!url) throw new Error('usage: node scripts/web/play_host.js URL [SHOT.png]');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-host-'));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    let visit = 1, bytes = 0;
    const seen = { 1: {}, 2: {} };
    cdp.on('Network.responseReceived', (e) => {
      const h = {};
      for (const [k, v] of Object.entries(e.response.headers)) h[k.toLowerCase()] = v;
      const p = new URL(e.response.url).pathname;
      if (/\/content\/players\//.test(p)) return;
      seen[visit][p] = { status: e.response.status, sw: e.response.fromServiceWorker, cache: e.response.fromDiskCache,
        encoding: h['content-encoding'] || '-', cacheControl: h['cache-control'] || '-', etag: h.etag ? 'yes' : 'no',
        vary: h.vary || '-', type: (h['content-type'] || '-').split(';')[0] };
    });
    cdp.on('Network.loadingFinished', (e) => { if (visit === 1) bytes += e.encodedDataLength; });
    const probe = (c) => page.evaluate((c) => window.Module && window.Module.pitchquizProbe ? window.Module.pitchquizProbe(c) : { error: 'not yet' }, c);
    const tap = async (r) => {
      const b = await page.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
      await page.touchscreen.tap(b.x + ((r.x + r.w / 2) * b.w) / 1080, b.y + ((r.y + r.h / 2) * b.h) / 1920);
    };
    const question = async () => {
      await waitFor('the menu', async () => (await probe('scene')).scene === 1 && !(await probe('button ButtonStart')).error);
      await sleep(1000);
      await waitFor('a question', async () => {
        if ((await probe('scene')).scene === 2) return !(await probe('answer right')).error;
        const no = await probe('button ButtonRateNo'), start = await probe('button ButtonStart');
        if (!no.error) await tap(no); else if (!start.error) await tap(start);
        await sleep(700);
        return false;
      });
    };
    await page.goto(url);
    await question();
    // The loading bar counted the bytes on the line to their end, however this host sent them.
    const bar = await page.evaluate(() => window.pitchquizLoadedBytes);
    console.log(`  the loading bar ended at ${bar ? `${bar.got} of ${bar.all} bytes` : 'nothing'}`);
    if (!bar || bar.got < 0.98 * bar.all || bar.got > 1.01 * bar.all) throw new Error(`the loading bar ended at ${JSON.stringify(bar)}`);
    const problem = await page.evaluate(() => window.pitchquizProblem);
    if (problem) throw new Error(`the page said: ${problem}`);
    await waitFor('the service worker', () => page.evaluate(() => !!navigator.serviceWorker.controller));
    if (shotTo) { await sleep(1200); await page.screenshot({ path: shotTo }); }
    visit = 2;
    await page.reload();
    await question();
    const show = (v) => Object.entries(seen[v]).map(([p, r]) => `    ${p.padEnd(34)} ${String(r.status).padEnd(4)}${r.sw ? 'worker ' : r.cache ? 'cache  ' : 'host   '}` +
      `${r.encoding.padEnd(6)} ${r.cacheControl.padEnd(38)} etag:${r.etag} vary:${r.vary} ${r.type}`).join('\n');
    console.log(`  first visit (${(bytes / 1e6).toFixed(2)} MB on the line, portraits included):\n${show(1)}`);
    console.log(`  second visit:\n${show(2)}`);
    console.log('  the game reached a question on both visits');
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
main().catch((e) => { console.error(`pitchquiz: play_host: ${e.message}`); process.exit(1); });
