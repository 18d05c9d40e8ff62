#!/usr/bin/env node
// Lighthouse's mobile audit of the browser build, served by scripts/web/serve.js on 127.0.0.1:
// the four category scores against the site's goals (performance >= 90, accessibility >= 95,
// best practices 100, SEO reported), every audit that failed, and the installability checks
// Lighthouse 12 no longer runs itself (its PWA category is gone), asked of Chromium the same way:
// the installability errors it gives, the manifest's icons (512 px and a maskable one) and a
// start with the network gone.
//   node bench/web/lighthouse.mjs [SITE_DIR] [RUNS]   (defaults build-web/site, 1)
// With RUNS > 1 each score is the median of the runs. Exit code 0: every goal held.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const { serve } = require(path.join(here, '../../scripts/web/serve.js'));

const site = path.resolve(process.argv[2] || path.join(here, '../../build-web/site'));
const runs = Math.max(1, Number(process.argv[3] || 1));
const chromePath = process.env.CHROME_PATH || '/usr/bin/chromium';
const goals = { performance: 90, accessibility: 95, 'best-practices': 100 };
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function chromeFlags(profile) {
  const flags = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

async function withChrome(work) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-lighthouse-'));
  const chrome = await chromeLauncher.launch({ chromePath, chromeFlags: chromeFlags(profile), userDataDir: profile });
  try { return await work(chrome); } finally {
    await chrome.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// One Lighthouse run in a fresh profile (a first visit): its categories and its failing audits.
async function audit(url) {
  return withChrome(async (chrome) => {
    const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error' });
    const lhr = result.lhr;
    // LIGHTHOUSE_JSON=DIR keeps each run's whole report there (its main-thread tasks as observed,
    // before the 4x simulation: main-thread-tasks).
    if (process.env.LIGHTHOUSE_JSON) {
      fs.mkdirSync(process.env.LIGHTHOUSE_JSON, { recursive: true });
      fs.writeFileSync(path.join(process.env.LIGHTHOUSE_JSON, `run-${Date.now()}.json`), result.report);
    }
    if (lhr.runtimeError) throw new Error(`lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
    const scores = {}, failing = [];
    for (const [id, cat] of Object.entries(lhr.categories)) {
      scores[id] = cat.score === null ? null : Math.round(cat.score * 100);
      for (const ref of cat.auditRefs) {
        const a = lhr.audits[ref.id];
        if (!a || a.score === null || a.score >= 0.9 || a.scoreDisplayMode === 'informative' || a.scoreDisplayMode === 'notApplicable') continue;
        if (ref.weight === 0 && id === 'performance') continue;  // the metrics' diagnostics are said with the metrics
        failing.push({ key: `${id}: ${a.id}: ${a.title}`, value: `${Math.round(a.score * 100)}${a.displayValue ? `, ${a.displayValue}` : ''}` });
      }
    }
    const metrics = {};
    for (const m of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index', 'interactive'])
      if (lhr.audits[m]) metrics[m] = lhr.audits[m].displayValue;
    // What the performance score waits on: the longest tasks of the main thread, the bytes, and
    // the largest paint's element.
    const diagnostics = [];
    const tasks = (lhr.audits['long-tasks'] && lhr.audits['long-tasks'].details && lhr.audits['long-tasks'].details.items) || [];
    if (tasks.length) diagnostics.push(`longest main-thread tasks: ${tasks.slice(0, 4).map((t) => `${Math.round(t.duration)} ms at ${Math.round(t.startTime)} ms (${String(t.url).replace(url, '') || 'the page'})`).join(', ')}`);
    const weight = lhr.audits['total-byte-weight'];
    if (weight) diagnostics.push(`bytes transferred: ${(weight.numericValue / 1e6).toFixed(2)} MB`);
    const lcp = lhr.audits['largest-contentful-paint-element'];
    const lcpItem = lcp && lcp.details && lcp.details.items && lcp.details.items[0] && lcp.details.items[0].items && lcp.details.items[0].items[0];
    if (lcpItem && lcpItem.node) diagnostics.push(`largest paint: ${lcpItem.node.snippet}`);
    return { scores, failing, metrics, diagnostics, version: lhr.lighthouseVersion };
  });
}

// What Lighthouse 11's PWA category checked, asked of Chromium directly: the page installable as
// Chromium judges it, the manifest's icons, and a second start with the network gone.
async function installability(url) {
  return withChrome(async (chrome) => {
    const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${chrome.port}` });
    const failing = [];
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 412, height: 823, isMobile: true, hasTouch: true, deviceScaleFactor: 1.75 });
      await page.goto(url);
      await page.waitForFunction(() => window.pitchquizFirstFrameAt !== undefined, { timeout: 120000 });
      const cdp = await page.target().createCDPSession();
      const manifest = await cdp.send('Page.getAppManifest');
      const installable = await cdp.send('Page.getInstallabilityErrors');
      for (const e of manifest.errors) failing.push(`manifest: ${e.message}`);
      for (const e of installable.installabilityErrors) failing.push(`installable: ${e.errorId}${e.errorArguments.length ? ` (${e.errorArguments.map((a) => `${a.name}=${a.value}`).join(', ')})` : ''}`);
      const parsed = manifest.data ? JSON.parse(manifest.data) : {};
      const icons = parsed.icons || [];
      const sized = (icon, n) => String(icon.sizes || '').split(/\s+/).includes(`${n}x${n}`);
      const purposes = (icon) => String(icon.purpose || 'any').split(/\s+/);
      if (!icons.some((i) => sized(i, 512) && purposes(i).includes('any'))) failing.push('manifest: no 512x512 icon');
      if (!icons.some((i) => purposes(i).includes('maskable'))) failing.push('manifest: no maskable icon');
      if (parsed.orientation !== 'portrait') failing.push(`manifest: orientation is ${parsed.orientation}, not portrait`);
      // Each icon the manifest names is served, at the size it says.
      for (const icon of icons) {
        const got = await page.evaluate(async (src) => {
          const r = await fetch(src);
          if (!r.ok) return { error: `HTTP ${r.status}` };
          const b = await createImageBitmap(await r.blob());
          return { w: b.width, h: b.height };
        }, new URL(icon.src, manifest.url).href);
        if (got.error) failing.push(`manifest: icon ${icon.src}: ${got.error}`);
        else if (!sized(icon, got.w) || got.w !== got.h) failing.push(`manifest: icon ${icon.src} is ${got.w}x${got.h}, not ${icon.sizes}`);
      }
      // Offline start: the service worker has the site once the first visit settled.
      const worker = await page.evaluate(() => Promise.race([
        navigator.serviceWorker ? navigator.serviceWorker.ready.then(() => true) : Promise.resolve(false),
        new Promise((r) => setTimeout(() => r(false), 15000))]));
      if (!worker) failing.push('offline: no service worker took charge of the page within 15 s');
      else {
        await sleep(2000);
        await page.setOfflineMode(true);
        try {
          await page.reload({ waitUntil: 'domcontentloaded', timeout: 20000 });
          await page.waitForFunction(() => window.pitchquizFirstFrameAt !== undefined, { timeout: 60000 });
        } catch (e) {
          failing.push(`offline: the page did not start with the network gone (${e.message.split('\n')[0]})`);
        }
      }
    } finally {
      browser.disconnect();
    }
    return failing;
  });
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no site at ${site} (run scripts/web/build.sh)`);
  const server = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s)); });
  const url = `http://127.0.0.1:${server.address().port}/`;
  let ok = true;
  try {
    const results = [];
    for (let i = 0; i < runs; i++) results.push(await audit(url));
    console.log(`Lighthouse ${results[0].version}, mobile profile (simulated slow 4G, 4x CPU slowdown), ${runs} run(s), ${url}`);
    for (const id of Object.keys(results[0].scores)) {
      const values = results.map((r) => r.scores[id]);
      const m = median(values);
      const goal = goals[id];
      const held = goal === undefined || m >= goal;
      ok = ok && held;
      console.log(`  ${id}: ${m}${runs > 1 ? ` (runs: ${values.join(' ')})` : ''}${goal === undefined ? '' : `  goal >= ${goal}: ${held ? 'held' : 'MISSED'}`}`);
    }
    const last = results[results.length - 1];
    console.log(`  metrics (last run): ${Object.entries(last.metrics).map(([k, v]) => `${k} ${v}`).join(', ')}`);
    for (const d of last.diagnostics) console.log(`  ${d}`);
    const failing = new Map();  // each failing audit once, with its score in every run that failed it
    for (const r of results) for (const f of r.failing) failing.set(f.key, [...(failing.get(f.key) || []), f.value]);
    console.log(failing.size ? '  failing audits (score, value of each run that failed it):' : '  failing audits: none');
    for (const [key, values] of failing) console.log(`    ${key} [${values.join('; ')}]`);
    const install = await installability(url);
    ok = ok && !install.length;
    console.log(install.length ? '  installability and offline start:' : '  installability and offline start: every check held');
    for (const f of install) console.log(`    ${f}`);
  } finally {
    server.close();
  }
  process.exitCode = ok ? 0 : 1;
}

main().catch((e) => { console.error(`pitchquiz: lighthouse: ${e.stack || e}`); process.exit(2); });
