#!/usr/bin/env node
// A first visit on a phone's line: the site served as a compressing host serves it (brotli -q 11
// for text and wasm, pictures and sounds as they are), Chromium's network throttled to one of
// puppeteer's presets, and the time from navigation until the menu takes taps, the bytes that
// crossed the line until then and until the page settles (no request for 2 s: the
// advertisements' art fetched), each a median of RUNS cold loads in fresh profiles.
//   node bench/web/slow_line.js [PRESET] [RUNS] [SITE]   ("Fast 3G" or "Slow 3G"; 3; build-web/site)
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));

const preset = process.argv[2] || 'Fast 3G';
const runs = Number(process.argv[3] || 3);
const site = path.resolve(process.argv[4] || path.join(__dirname, '../../build-web/site'));
const condition = puppeteer.PredefinedNetworkConditions[preset];
if (!condition) throw new Error(`no network preset "${preset}" (try "Fast 3G" or "Slow 3G")`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp' };
const compressed = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);

// Every file of the site read once, the compressible ones compressed once.
function serveCompressed(root) {
  const cache = new Map();
  const body = (file) => {
    if (!cache.has(file)) {
      const raw = fs.readFileSync(file);
      const br = compressed.has(path.extname(file))
        ? zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length } })
        : null;
      cache.set(file, { raw, br });
    }
    return cache.get(file);
  };
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = path.join(root, rel);
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    if (rel.endsWith('/')) file = path.join(file, 'index.html');
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
    const { raw, br } = body(file);
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
    const useBr = br && /\bbr\b/.test(req.headers['accept-encoding'] || '');
    if (useBr) headers['Content-Encoding'] = 'br';
    const out = useBr ? br : raw;
    headers['Content-Length'] = out.length;
    res.writeHead(200, headers);
    res.end(out);
  });
  // The big files compressed before the first run, so no run waits for the compressor.
  for (const f of ['pitchquiz.wasm', 'pitchquiz.data', 'pitchquiz.js', 'index.html']) if (fs.existsSync(path.join(root, f))) body(path.join(root, f));
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function visit(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-line-'));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
    await page.emulateNetworkConditions(condition);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0, lastActivity = Date.now(), pending = 0;
    cdp.on('Network.requestWillBeSent', () => { pending++; lastActivity = Date.now(); });
    // Each response's bytes once, whichever event says them last (a response the wasm compiler
    // streams from may report its length only in its data chunks).
    const perRequest = new Map();
    const count = () => { bytes = 0; for (const v of perRequest.values()) bytes += v; };
    cdp.on('Network.dataReceived', (e) => { perRequest.set(e.requestId, (perRequest.get(e.requestId) || 0) + e.encodedDataLength); count(); lastActivity = Date.now(); });
    cdp.on('Network.loadingFinished', (e) => {
      perRequest.set(e.requestId, Math.max(perRequest.get(e.requestId) || 0, e.encodedDataLength)); count(); pending--; lastActivity = Date.now();
    });
    cdp.on('Network.loadingFailed', () => { pending--; lastActivity = Date.now(); });
    const start = Date.now();
    page.goto(url, { timeout: 300000 }).catch(() => {});  // the load event comes late on a slow line: the menu is what counts
    for (;;) {
      const ready = await page.evaluate(() => {
        const p = window.Module && window.Module.calledRun && window.Module.pitchquizProbe;
        return !!p && p('scene').scene === 1 && !p('button ButtonStart').error;
      }).catch(() => false);
      if (ready) break;
      if (Date.now() - start > 300000) throw new Error('the menu did not come within 300 s');
      await sleep(50);
    }
    const menuMs = Date.now() - start, menuBytes = bytes;
    while (pending > 0 || Date.now() - lastActivity < 2000) await sleep(100);
    return { menuMs, menuBytes, settledBytes: bytes };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const server = await serveCompressed(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const got = [];
  for (let i = 0; i < runs; i++) {
    const r = await visit(url);
    got.push(r);
    console.log(`  run ${i + 1}: the menu takes taps after ${(r.menuMs / 1000).toFixed(1)} s, ` +
      `${(r.menuBytes / 1e6).toFixed(2)} MB before it, ${(r.settledBytes / 1e6).toFixed(2)} MB until the page settles`);
  }
  console.log(`${preset} (${Math.round(condition.download / 1000)} KB/s, ${Math.round(condition.latency)} ms): the menu after ` +
    `${(median(got.map((r) => r.menuMs)) / 1000).toFixed(1)} s; ${(median(got.map((r) => r.menuBytes)) / 1e6).toFixed(2)} MB before it, ` +
    `${(median(got.map((r) => r.settledBytes)) / 1e6).toFixed(2)} MB until the page settles (medians of ${runs})`);
  server.close();
}

main().catch((e) => { console.error(e); process.exit(1); });
