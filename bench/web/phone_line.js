#!/usr/bin/env node
// The browser build on a phone's line: cold first visits over puppeteer's emulated "Fast 3G" and
// "Slow 3G" (Chromium's own throttling of every request: bandwidth and latency), each in a fresh
// browser profile. For each it reports the time from navigation until the menu takes taps (the
// 2 s splash included), the bytes on the wire until then, and the bytes until the page settles
// (nothing in flight for SETTLE_MS after the menu: the advertisements' art and whatever else
// follows the menu), portraits counted apart.
//   node bench/web/phone_line.js [RUNS] [LINES] [SITE_DIR]   (defaults 3, "Fast 3G,Slow 3G" and build-web/site)
// Needs build-web/site (scripts/web/build.sh). Writes build-web/bench/phone_line.json.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));
const { serve } = require('../../scripts/web/serve.js');

const runs = Number(process.argv[2] || 3);
const lines = (process.argv[3] || 'Fast 3G,Slow 3G').split(',');
const root = path.join(__dirname, '../../build-web');
const settleMs = 3000;
const support = require('./bench_support.js');
const { sleep, median } = support;
const waitFor = (what, check, timeoutMs) => support.waitFor(what, check, timeoutMs, 50);

async function visit(url, line) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-line-'));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    const conditions = puppeteer.PredefinedNetworkConditions[line];
    if (!conditions) throw new Error(`no such line: ${line} (${Object.keys(puppeteer.PredefinedNetworkConditions).join(', ')})`);
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: conditions.latency, downloadThroughput: conditions.download, uploadThroughput: conditions.upload,
    });
    const urls = new Map(), inFlight = new Set();
    let lastActivity = Date.now();
    const tally = { site: 0, portraits: 0 };
    let menuBytes = null;
    cdp.on('Network.requestWillBeSent', (e) => {
      if (!/^https?:/.test(e.request.url)) return;  // data: and blob: addresses travel nowhere
      urls.set(e.requestId, e.request.url);
      inFlight.add(e.requestId);
      lastActivity = Date.now();
    });
    const end = (e, bytes) => {
      if (!inFlight.delete(e.requestId)) return;
      lastActivity = Date.now();
      const u = urls.get(e.requestId) || '';
      if (/\/content\/players\//.test(u)) tally.portraits += bytes; else tally.site += bytes;
    };
    cdp.on('Network.loadingFinished', (e) => end(e, e.encodedDataLength));
    cdp.on('Network.loadingFailed', (e) => end(e, 0));
    const started = Date.now();
    await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 300000 });
    await waitFor('the menu taking taps', () => page.evaluate(() => {
      try {
        const p = window.Module && window.Module.calledRun && window.Module.pitchquizProbe;
        return !!p && p('scene').scene === 1 && !p('button ButtonStart').error;
      } catch (e) { return false; }
    }), 300000);
    const menuMs = Date.now() - started;
    menuBytes = tally.site;
    const menuPortraits = tally.portraits;
    await waitFor('the page to settle', async () => inFlight.size === 0 && Date.now() - lastActivity >= settleMs, 300000);
    return { menuMs, menuBytes, menuPortraits, settledBytes: tally.site, settledPortraits: tally.portraits };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const site = await new Promise((resolve) => { const s = serve(process.argv[4] ? path.resolve(process.argv[4]) : path.join(root, 'site'), 0, () => resolve(s)); });
  const url = `http://127.0.0.1:${site.address().port}/`;
  const result = {};
  try {
    for (const line of lines) {
      const got = [];
      for (let i = 0; i < runs; i++) {
        const r = await visit(url, line);
        got.push(r);
        console.log(`  ${line} run ${i + 1}: menu taking taps after ${(r.menuMs / 1000).toFixed(1)} s, ` +
          `${(r.menuBytes / 1e6).toFixed(2)} MB before it (+${(r.menuPortraits / 1e3).toFixed(0)} KB portraits), ` +
          `${(r.settledBytes / 1e6).toFixed(2)} MB until the page settles (+${(r.settledPortraits / 1e3).toFixed(0)} KB portraits)`);
      }
      result[line] = {
        runs, menuSeconds: median(got.map((r) => r.menuMs)) / 1000, menuBytes: median(got.map((r) => r.menuBytes)),
        settledBytes: median(got.map((r) => r.settledBytes)), settledPortraitBytes: median(got.map((r) => r.settledPortraits)),
      };
      const m = result[line];
      console.log(`${line}: menu after ${m.menuSeconds.toFixed(1)} s (median of ${runs}); ${(m.menuBytes / 1e6).toFixed(2)} MB before it; ` +
        `${(m.settledBytes / 1e6).toFixed(2)} MB until settled, portraits aside (goal 2 MB)`);
    }
  } finally { site.close(); }
  fs.mkdirSync(path.join(root, 'bench'), { recursive: true });
  fs.writeFileSync(path.join(root, 'bench', 'phone_line.json'), JSON.stringify(result, null, 2));
}

main().catch((e) => { console.error(`pitchquiz: phone line bench: ${e.stack || e}`); process.exit(1); });
