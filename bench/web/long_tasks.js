#!/usr/bin/env node
// The page's long tasks: what keeps the page's thread busy from navigation until the menu takes
// taps, from a Chromium trace of one cold load (a fresh profile, served by scripts/web/serve.js,
// no throttling). Lighthouse's mobile profile multiplies every task by 4 and counts what a task
// lasts beyond 50 ms as blocking time, so a task of more than 12.5 ms here is one it counts. Each
// such task is printed with what ran in it (scripts, timers, frames, compiles) and, with the CPU
// profiler's samples, the functions that took its time (their names need a site linked with
// --profiling-funcs). The performance marks the page sets are printed on the same clock.
//   node bench/web/long_tasks.js [SITE_DIR] [MIN_MS] [RUNS]   (defaults build-web/site, 12.5, 1)
// With RUNS > 1: the tasks of the last run, and for every run the blocking time as Lighthouse's
// 4x would count it (the sum over tasks after the first paint of 4 x duration - 50 ms).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));
const { serve } = require('../../scripts/web/serve.js');

const site = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web/site'));
const minMs = Number(process.argv[3] || 12.5);
const runs = Math.max(1, Number(process.argv[4] || 1));
const support = require('./bench_support.js');
const { sleep, median } = support;
const waitFor = (what, check, timeoutMs = 60000) => support.waitFor(what, check, timeoutMs, 50);

const categories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute', 'blink.user_timing',
  'loading', 'disabled-by-default-v8.cpu_profiler', 'toplevel'];

async function traceOneLoad(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitchquiz-tasks-'));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 823, isMobile: true, hasTouch: true, deviceScaleFactor: 1.75 });
    const file = path.join(profile, 'trace.json');
    await page.tracing.start({ path: file, categories });
    await page.goto(url);
    await waitFor('the menu taking taps', () => page.evaluate(() => {
      const p = window.Module && window.Module.calledRun && window.pitchquizFirstFrameAt !== undefined && window.Module.pitchquizProbe;
      return p && p('scene').scene === 1 && !p('button ButtonStart').error;
    }));
    await sleep(1500);  // what follows the menu's first frames (the later files) is in the trace too
    const marks = await page.evaluate(() => ({
      firstFrame: window.pitchquizFirstFrameAt, runtime: window.pitchquizRuntimeAt, launch: window.pitchquizLaunchShownAt,
      storageAsked: window.pitchquizStorageAskedAt, storage: window.pitchquizStorageAt,
      resources: performance.getEntriesByType('resource').map((r) => [r.name.split('/').pop(), r.startTime, r.responseEnd]),
      marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]),
    }));
    await page.tracing.stop();
    if (process.env.PITCHQUIZ_KEEP_TRACE) fs.copyFileSync(file, process.env.PITCHQUIZ_KEEP_TRACE);
    return { trace: JSON.parse(fs.readFileSync(file, 'utf8')), marks };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The page's main thread: the renderer's CrRendererMain that ran the most.
function mainThread(events) {
  const names = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain') names.set(`${e.pid}:${e.tid}`, 0);
  for (const e of events) {
    const k = `${e.pid}:${e.tid}`;
    if (names.has(k) && e.ph === 'X' && e.name === 'RunTask') names.set(k, names.get(k) + (e.dur || 0));
  }
  return [...names.entries()].sort((a, b) => b[1] - a[1])[0][0];
}

const shownChildren = new Set(['EvaluateScript', 'v8.compile', 'v8.compileModule', 'FunctionCall', 'TimerFire', 'FireAnimationFrame',
  'EventDispatch', 'ParseHTML', 'v8.wasm.compiledModule', 'v8.wasm.streamFromResponseCallback', 'v8.wasm.instantiate',
  'V8.GCFinalizeMC', 'MajorGC', 'MinorGC', 'Layout', 'UpdateLayoutTree', 'Paint', 'XHRReadyStateChange', 'v8.run',
  'RunMicrotasks', 'v8.callFunction', 'ResourceReceivedData', 'ResourceFinish', 'Decode Image', 'HandlePostMessage']);

// The CPU profile's samples of the main thread (its Profile event names the id its chunks,
// written by the profiler's own thread, carry): [time (µs, the trace's clock), node id].
function profileOf(events, key) {
  const start = events.find((e) => `${e.pid}:${e.tid}` === key && e.name === 'Profile');
  const nodes = new Map(), samples = [];
  if (!start) return { nodes, samples };
  let t = start.args.data.startTime;
  for (const e of events) {
    if (e.name !== 'ProfileChunk' || e.id !== start.id || e.pid !== start.pid) continue;
    const d = e.args.data || {};
    for (const n of (d.cpuProfile && d.cpuProfile.nodes) || []) nodes.set(n.id, n);
    const ids = (d.cpuProfile && d.cpuProfile.samples) || [], deltas = d.timeDeltas || [];
    for (let i = 0; i < ids.length; i++) { t += deltas[i] || 0; samples.push([t, ids[i]]); }
  }
  return { nodes, samples };
}

function analyse(trace, marks) {
  const events = trace.traceEvents || trace;
  const key = mainThread(events);
  const mine = events.filter((e) => `${e.pid}:${e.tid}` === key && e.ph === 'X');
  const nav = events.find((e) => e.name === 'navigationStart' && `${e.pid}:${e.tid}` === key) ||
              events.find((e) => e.name === 'navigationStart');
  const t0 = nav ? nav.ts : Math.min(...mine.map((e) => e.ts));
  const paint = events.find((e) => e.name === 'firstContentfulPaint' && e.pid === Number(key.split(':')[0]));
  const fcp = paint ? (paint.ts - t0) / 1000 : 0;
  const tasks = mine.filter((e) => e.name === 'RunTask' && e.ts >= t0).map((e) => ({ at: (e.ts - t0) / 1000, ms: e.dur / 1000, ev: e }));
  const long = tasks.filter((t) => t.ms >= minMs);
  const tbt = tasks.filter((t) => t.at >= fcp).reduce((s, t) => s + Math.max(0, 4 * t.ms - 50), 0);
  const prof = profileOf(events, key);
  return { key, t0, fcp, tasks, long, tbt, mine, prof, marks };
}

function describe(a) {
  console.log(`first contentful paint ${a.fcp.toFixed(0)} ms; launch picture ${a.marks.launch && a.marks.launch.toFixed(0)} ms; ` +
    `runtime ready ${a.marks.runtime && a.marks.runtime.toFixed(0)} ms; the program's first frame ${a.marks.firstFrame && a.marks.firstFrame.toFixed(0)} ms`);
  const at = (v) => (v === undefined ? '-' : v.toFixed(0));
  console.log(`the store's read asked at ${at(a.marks.storageAsked)} ms, done at ${at(a.marks.storage)} ms`);
  for (const [n, s, e] of a.marks.resources) console.log(`  ${n}: requested ${s.toFixed(0)} ms, arrived ${e.toFixed(0)} ms`);
  for (const [n, t] of a.marks.marks) console.log(`  mark ${n}: ${t.toFixed(1)} ms`);
  console.log(`tasks of ${minMs} ms or more (${a.long.length} of ${a.tasks.length}); blocking time at 4x after the first paint: ${a.tbt.toFixed(0)} ms`);
  for (const t of a.long) {
    const end = t.ev.ts + t.ev.dur;
    const inside = a.mine.filter((e) => e !== t.ev && e.ts >= t.ev.ts && e.ts + (e.dur || 0) <= end && shownChildren.has(e.name) && e.dur >= 1000);
    const said = inside.slice(0, 8).map((e) => {
      const d = (e.args && (e.args.data || e.args)) || {};
      const what = d.functionName || (d.url ? String(d.url).split('/').pop() : '') || d.timerId || d.type || '';
      return `${e.name}${what ? `(${what})` : ''} ${(e.dur / 1000).toFixed(1)}`;
    });
    const marked = a.marks.marks.filter(([, m]) => m >= t.at - 1 && m <= t.at + t.ms + 1).map(([n]) => n);
    console.log(`  ${t.at.toFixed(0)} ms: ${t.ms.toFixed(1)} ms ${marked.length ? `[${marked.join(', ')}] ` : ''} ${said.join(', ')}`);
    if (a.prof.samples.length) {
      const from = t.ev.ts, to = end, self = new Map();
      let last = null;
      for (const [ts, id] of a.prof.samples) {
        if (last && last[0] >= from && last[0] < to) {
          const n = a.prof.nodes.get(last[1]);
          const name = n ? n.callFrame.functionName || `(${n.callFrame.url ? n.callFrame.url.split('/').pop() : 'program'})` : '?';
          self.set(name, (self.get(name) || 0) + (ts - last[0]) / 1000);
        }
        last = [ts, id];
      }
      const top = [...self.entries()].sort((x, y) => y[1] - x[1]).slice(0, 10);
      if (top.length) console.log(`      ${top.map(([n, ms]) => `${n.length > 60 ? `${n.slice(0, 57)}...` : n} ${ms.toFixed(1)}`).join(', ')}`);
    }
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no site at ${site} (run scripts/web/build.sh)`);
  const server = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s)); });
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    const tbts = [];
    let last;
    for (let i = 0; i < runs; i++) {
      const { trace, marks } = await traceOneLoad(url);
      last = analyse(trace, marks);
      tbts.push(last.tbt);
      if (runs > 1) console.log(`run ${i + 1}: blocking time at 4x ${last.tbt.toFixed(0)} ms, the program's first frame ${marks.firstFrame.toFixed(0)} ms`);
    }
    describe(last);
    if (runs > 1) console.log(`blocking time at 4x, median of ${runs}: ${median(tbts).toFixed(0)} ms`);
  } finally {
    server.close();
  }
}

main().catch((e) => { console.error(`pitchquiz: long tasks: ${e.stack || e}`); process.exit(1); });
