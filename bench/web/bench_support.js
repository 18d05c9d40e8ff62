// What the browser benches share: a pause, the median of a list, and a wait for a condition that
// gives up with what it waited for.
'use strict';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// check() is asked every stepMs until it gives something true, which is returned.
async function waitFor(what, check, timeoutMs, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const v = await check();
    if (v) return v;
    await sleep(stepMs);
  }
  throw new Error(`timed out waiting for ${what}`);
}

module.exports = { sleep, median, waitFor };
