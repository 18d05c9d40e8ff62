// The site's files the first download leaves out (the portraits, the advertisements' art), fetched
// into the page's file system in the background.

// Portraits (and the advertisements' art): plain files of the site, fetched into the page's file
// system in the background, ahead of the question that shows them. Nothing here blocks the page:
// the game asks how a file stands (want, state) and shows it once it is there; a question whose
// portrait has not come says so on its card, with a retry, and its answers wait. At most
// `parallel` fetches ahead run at once, in the order they were queued; a file wanted now goes
// first, and starts at once even when those are all busy, so a slow line carries the question on
// screen beside the ones to come rather than after them. A fetch that receives nothing for stallMs is given
// up (failed: fetched again when its question asks, or by the card's retry); a file the site does
// not have (404) is missing, and its picture is left blank as a missing file is on the desktop.
Module['pitchquizFiles'] = (function () {
  var THERE = 0, COMING = 1, FAILED = 2, MISSING = 3;  // as platform/web/portraits.cpp reads them
  var maxBytes = 8 * 1024 * 1024;  // the largest picture a pack may hold
  // path -> { url, state: 'new' | 'queued' | 'fetching' | 'done' | 'failed' | 'missing', wanted, ... }
  var files = {};
  var queue = [];  // paths waiting for a fetch of their own, the next first
  var running = {};  // path -> true while its fetch runs
  // gaveUp: the files whose fetch ended without them (missing or failed), for the page's test.
  var api = { fetched: 0, bytes: 0, waitedFor: [], gaveUp: [], recentMs: [], stallMs: 8000, parallel: 2 };
  function exists(path) { try { FS.stat(path); return true; } catch (e) { return false; } }
  function entry(url, path) {
    if (!files[path]) files[path] = { url: url, state: exists(path) ? 'done' : 'new', wanted: false, token: 0 };
    return files[path];
  }
  function code(f) {
    return f.state === 'done' ? THERE : f.state === 'failed' ? FAILED : f.state === 'missing' ? MISSING : COMING;
  }
  // First: at the head. Otherwise behind what is queued, but before what only may be needed later
  // (the advertisements' art), which must not hold up a question's photo on a slow line.
  function enqueue(path, first) {
    var i = queue.indexOf(path);
    if (i >= 0) queue.splice(i, 1);
    files[path].state = 'queued';
    var at = first ? 0 : queue.length;
    if (!first && !files[path].later) while (at > 0 && files[queue[at - 1]].later) at--;
    queue.splice(at, 0, path);
    pump();
  }
  function pump() {
    var busy = Object.keys(running), wantedBusy = busy.some(function (p) { return files[p].wanted; });
    while (queue.length && (busy.length < api.parallel || (files[queue[0]].wanted && !wantedBusy))) {
      var path = queue.shift();
      wantedBusy = wantedBusy || files[path].wanted;
      busy.push(path);
      start(path);
    }
  }
  function store(path, bytes) {
    var dir = path.substring(0, path.lastIndexOf('/'));
    try { FS.mkdirTree(dir); } catch (e) {}
    FS.writeFile(path, bytes);
    api.bytes += bytes.length;
    api.fetched++;
  }
  function start(path) {
    var f = files[path], token = ++f.token, began = performance.now(), timer = null;
    var control = typeof AbortController === 'function' ? new AbortController() : null;
    f.state = 'fetching';
    running[path] = true;
    // The fetch's one outcome: whatever it says after that (a late answer) counts for nothing.
    function over(outcome, detail) {
      if (token !== f.token) return;
      f.token++;
      clearTimeout(timer);
      delete running[path];
      if (outcome === 'done') {
        store(path, detail);
        f.state = 'done';
        api.recentMs.push(performance.now() - began);
        if (api.recentMs.length > 5) api.recentMs.shift();
      } else if (outcome === 'missing') {
        f.state = 'missing';
        api.gaveUp.push(f.url);
        console.warn('pitchquiz: picture: ' + f.url + ' cannot be fetched (' + detail + '); the picture is left blank');
      } else if (outcome === 'cancelled') {
        f.state = 'new';
      } else {
        f.state = 'failed';
        api.gaveUp.push(f.url);
        console.warn('pitchquiz: picture: ' + f.url + ': ' +
          (outcome === 'stalled' ? 'the site sent nothing for ' + api.stallMs / 1000 + ' s' : detail) +
          (f.wanted ? '; its question waits for it' : '; fetched again when its question comes'));
      }
      pump();
    }
    function arm() {
      f.lastByteAt = performance.now();
      clearTimeout(timer);
      timer = setTimeout(function () { if (control) control.abort(); over('stalled'); }, api.stallMs);
    }
    f.cancel = function () { if (control) control.abort(); over('cancelled'); };
    arm();
    fetch(f.url, control ? { signal: control.signal } : {}).then(function (r) {
      if (token !== f.token) return;
      if (!r.ok) return over(r.status === 404 || r.status === 410 ? 'missing' : 'failed', 'HTTP ' + r.status);
      arm();
      if (!r.body || !r.body.getReader) return r.arrayBuffer().then(function (b) { over('done', new Uint8Array(b)); });
      var reader = r.body.getReader(), chunks = [], got = 0;
      return (function read() {
        return reader.read().then(function (c) {
          if (token !== f.token) return reader.cancel();
          if (c.done) {
            var bytes = new Uint8Array(got), at = 0;
            chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
            return over('done', bytes);
          }
          got += c.value.length;
          if (got > maxBytes) { reader.cancel(); return over('missing', 'larger than ' + maxBytes + ' bytes'); }
          chunks.push(c.value);
          arm();
          return read();
        });
      })();
    }).catch(function (e) { over('failed', String(e && e.message || e)); });
  }
  // For a question soon to come: queued behind what is queued already.
  api.prefetch = function (url, path) {
    var f = entry(url, path);
    if (f.state === 'new') enqueue(path, false);
  };
  // What a question needs now goes first. A fetch ahead that failed is tried once more when its
  // question comes; after that only a retry asks again.
  api.want = function (url, path) {
    var f = entry(url, path), again = f.state === 'failed' && !f.wanted;
    if (f.state === 'done') return THERE;
    f.wanted = true;
    if (api.waitedFor.indexOf(url) < 0) api.waitedFor.push(url);
    if (f.state === 'new' || f.state === 'queued' || again) enqueue(path, true);
    return code(f);
  };
  // The card's retry: a failed file is fetched again at once; so is one whose fetch has stood still
  // for a second (one that is receiving goes on).
  api.retry = function (url, path) {
    var f = entry(url, path);
    f.wanted = true;
    if (f.state === 'fetching' && performance.now() - f.lastByteAt >= 1000) f.cancel();
    if (f.state === 'new' || f.state === 'failed' || f.state === 'queued') enqueue(path, true);
  };
  // The median time of the last fetches that came, in ms (0 before any): the game fetches further
  // ahead on a slow line.
  api.typicalMs = function () {
    if (!api.recentMs.length) return 0;
    var sorted = api.recentMs.slice().sort(function (a, b) { return a - b; });
    return sorted[Math.floor(sorted.length / 2)];
  };
  // After the first frame: what no screen needs at the start but some screen may need at once.
  api.later = ['content/ui/house_interstitial_1.webp', 'content/ui/house_interstitial_2.webp', 'content/ui/house_rewarded.webp'];
  api.fetchLater = function () {
    api.later.forEach(function (url) {
      entry(url, '/' + url).later = true;
      api.prefetch(url, '/' + url);
    });
  };
  return api;
})();
