#!/usr/bin/env node
// The browser build's figures, in one run beside a bare SDL2 page built with the same toolchain
// (bench/web/bare_sdl_web.cpp): the time from navigation to the first drawn frame (medians of
// RUNS cold loads each, in a fresh browser profile, taken in turns), the bytes transferred before
// the menu takes input, and the page's memory over QUESTIONS questions. The game's first frame is
// the first of the game on screen: the page's launch picture, painted while the program loads;
// the program's own first frame, which replaces it, is reported beside it.
//   node bench/web/web_bench.js [RUNS] [QUESTIONS] [SITE_DIR] [OTHER_SITE_DIR]
// (defaults 7, 100 and build-web/site). With OTHER_SITE_DIR (another build's site, to compare
// with) each run loads it too, in the same turn, and its figures are printed beside.
// Needs build-web/site (scripts/web/build.sh) and build-web/bare (bench/web/build_bare.sh).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));
const { serve } = require('../../scripts/web/serve.js');

const runs = Number(process.argv[2] || 7);
const questions = Number(process.argv[3] || 100);
const root = path.join(__dirname, '../../build-web');
const support = require('./bench_support.js');
const { sleep, median } = support;
const waitFor = (what, check, timeoutMs = 30000) => support.waitFor(what, check, timeoutMs, 30);

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-bench-'));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile });
  return { browser, done: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

function listen(dir) { return new Promise((resolve) => { const s = serve(dir, 0, () => resolve(s)); }); }

// Resident memory of the browser's renderer and GPU processes (the page's pixels live in the GPU one).
function processMemory(browserPid) {
  const out = { renderer: 0, gpu: 0 };
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    let cmd, status;
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); status = fs.readFileSync(`/proc/${pid}/status`, 'utf8'); } catch (e) { continue; }
    if (!/chromium/.test(cmd)) continue;
    const rss = Number((/VmRSS:\s+(\d+)/.exec(status) || [0, 0])[1]) * 1024;
    let ppid = Number((/PPid:\s+(\d+)/.exec(status) || [0, 0])[1]), owned = false;
    for (let i = 0; i < 4 && ppid > 1; i++) {
      if (ppid === browserPid) { owned = true; break; }
      try { ppid = Number((/PPid:\s+(\d+)/.exec(fs.readFileSync(`/proc/${ppid}/status`, 'utf8')) || [0, 0])[1]); } catch (e) { break; }
    }
    if (!owned) continue;
    if (/--type=renderer/.test(cmd) && !/--extension-process/.test(cmd)) out.renderer += rss;
    else if (/--type=gpu-process/.test(cmd)) out.gpu += rss;
  }
  return out;
}

async function firstFrame(url, game) {
  const { browser, done } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    let bytes = 0, counting = true;
    cdp.on('Network.loadingFinished', (e) => { if (counting) bytes += e.encodedDataLength; });
    await page.goto(url);
    const at = await waitFor('the first frame', () => page.evaluate(() => window.pitchquizFirstFrameAt), 60000);
    let menuBytes = null, launch = null;
    if (game) {
      await waitFor('the menu taking input', () => page.evaluate(() => {
        const p = window.Module.pitchquizProbe;
        return p('scene').scene === 1 && !p('button ButtonStart').error;
      }));
      counting = false;
      menuBytes = bytes;
      launch = await page.evaluate(() => window.pitchquizLaunchShownAt);
      if (launch === undefined) throw new Error('the page did not show its launch picture (build-web/site/launch.jpg)');
    }
    return { at, launch, menuBytes };
  } finally { await done(); }
}

async function memoryRun(url) {
  const { browser, done } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 860, isMobile: true, hasTouch: true });
    await page.goto(url);
    const probe = (c) => page.evaluate((x) => (window.Module && window.Module.calledRun ? window.Module.pitchquizProbe(x) : { error: 'not started' }), c);
    const shown = async (n) => (await probe(`button ${n}`)).error === undefined;
    const toPage = async (r) => {
      const b = await page.evaluate(() => { const c = document.getElementById('canvas').getBoundingClientRect(); return [c.left, c.top, c.width, c.height]; });
      return [b[0] + ((r.x + r.w / 2) * b[2]) / 1080, b[1] + ((r.y + r.h / 2) * b[3]) / 1920];
    };
    const closeFullScreen = async () => {
      const f = await probe('fullscreen');
      if (f.onScreen) { const [x, y] = await toPage(f.close); await page.mouse.click(x, y); await sleep(200); return true; }
      return false;
    };
    await waitFor('the first frame', () => page.evaluate(() => window.pitchquizFirstFrameAt), 60000);
    await waitFor('the menu', async () => (await probe('scene')).scene === 1 && (await shown('ButtonStart')), 60000);
    await page.mouse.click(...(await toPage(await probe('button ButtonStart'))));
    await waitFor('the game', async () => (await probe('scene')).scene === 2);
    const samples = [];
    const pid = browser.process().pid;
    for (let q = 1; q <= questions; q++) {
      const right = await waitFor(`question ${q}`, async () => {
        await closeFullScreen();
        const r = await probe('answer right');
        return r.error ? null : r;
      });
      await sleep(1100);  // the question's entrance, as a player waits for it
      await page.mouse.click(...(await toPage(await probe('answer right'))));
      await waitFor(`the next control of question ${q}`, () => shown('ButtonNext'), 15000);
      if ([1, 10, 25, 50, 75, 100].includes(q) || q === questions) {
        await sleep(300);
        const m = await probe('memory');
        const wasm = await page.evaluate(() => window.Module.HEAP8 ? window.Module.HEAP8.buffer.byteLength : 0);
        samples.push({ question: q, ...processMemory(pid), heapInUse: m.heapInUse, wasmMemory: wasm });
        console.log(`  memory after ${q}: ${JSON.stringify(samples[samples.length - 1])}`);
      }
      await page.mouse.click(...(await toPage(await probe('button ButtonNext'))));
      await waitFor('the question to go', async () => !(await shown('ButtonNext')) || (await closeFullScreen()), 15000);
    }
    return samples;
  } finally { await done(); }
}

async function main() {
  const site = await listen(process.argv[4] ? path.resolve(process.argv[4]) : path.join(root, 'site'));
  const other = process.argv[5] ? await listen(path.resolve(process.argv[5])) : null;
  const otherUrl = other && `http://127.0.0.1:${other.address().port}/`;
  const otherProgram = [], pairRatios = [], otherRatios = [];
  const bare = await listen(path.join(root, 'bare'));
  const gameUrl = `http://127.0.0.1:${site.address().port}/`;
  const bareUrl = `http://127.0.0.1:${bare.address().port}/`;
  const game = [], program = [], yard = [], menu = [];
  for (let i = 0; i < runs; i++) {
    const b = await firstFrame(bareUrl, false);
    const g = await firstFrame(gameUrl, true);
    const first = Math.min(g.launch, g.at);
    yard.push(b.at); game.push(first); program.push(g.at); menu.push(g.menuBytes);
    pairRatios.push(g.at / b.at);
    let said = '';
    if (other) {
      const o = await firstFrame(otherUrl, true);
      otherProgram.push(o.at);
      otherRatios.push(o.at / b.at);
      said = `; the other site's program ${o.at.toFixed(0)} ms (${(o.at / b.at).toFixed(2)})`;
    }
    console.log(`  run ${i + 1}: bare ${b.at.toFixed(0)} ms, game ${first.toFixed(0)} ms (launch picture ${g.launch.toFixed(0)}, ` +
      `program ${g.at.toFixed(0)}, ${(g.at / b.at).toFixed(2)} x), ${(g.menuBytes / 1e6).toFixed(2)} MB before the menu${said}`);
  }
  const result = {
    runs, bareFirstFrameMs: median(yard), gameFirstFrameMs: median(game), ratio: median(game) / median(yard),
    programFirstFrameMs: median(program), programRatio: median(program) / median(yard), programPairRatio: median(pairRatios),
    bytesBeforeMenu: median(menu),
  };
  console.log(`first frame: game ${result.gameFirstFrameMs.toFixed(0)} ms, bare ${result.bareFirstFrameMs.toFixed(0)} ms, ratio ${result.ratio.toFixed(2)} (goal 1.3)`);
  console.log(`the program's own first frame: ${result.programFirstFrameMs.toFixed(0)} ms, ${result.programRatio.toFixed(2)} times the bare page ` +
    `(median of the runs' own ratios ${result.programPairRatio.toFixed(2)}; goal 1.5)`);
  if (other) {
    result.otherProgramFirstFrameMs = median(otherProgram);
    result.otherProgramPairRatio = median(otherRatios);
    console.log(`the other site's first frame: ${result.otherProgramFirstFrameMs.toFixed(0)} ms, median ratio ${result.otherProgramPairRatio.toFixed(2)}`);
  }
  console.log(`before the menu: ${(result.bytesBeforeMenu / 1e6).toFixed(2)} MB (goal 8 MB)`);
  if (questions > 0) result.memory = await memoryRun(gameUrl);
  fs.mkdirSync(path.join(root, 'bench'), { recursive: true });
  fs.writeFileSync(path.join(root, 'bench', 'web.json'), JSON.stringify(result, null, 2));
  site.close(); bare.close();
  if (other) other.close();
}

main().catch((e) => { console.error(`pitchquiz: web bench: ${e.stack || e}`); process.exit(1); });
