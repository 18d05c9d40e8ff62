// The page's side of the browser build, run before the game: its progress store in the browser's
// IndexedDB storage, the portraits fetched from the site, sound after the first gesture, and the
// hooks the page (and its test) reads. The game itself knows none of this.

// The progress store, the services and the analytics live in /data, kept in IndexedDB.
Module['arguments'] = Module['arguments'] || ['--data-dir', '/data'];

// Saving. Every change to a file under /data is written to IndexedDB after the turn that made
// it, in one IndexedDB transaction, so what the browser keeps is always one moment of the folder,
// as a power cut would leave a disk (SQLite recovers from that). The moment is taken at once, in
// one step of the page: the folder's listing and a copy of every file changed since the last
// sync. Nothing can write between the two (every write of the game's threads, too, runs on the
// page's thread), and what is written to the folder while the transaction is on its way goes into
// the next one. (Comparing the folder with the stored copy later, when the browser answers, would
// mix moments: a store's -wal from after a checkpoint beside its database from before, which
// loses the saves the checkpoint moved.) A change is found by the hooks below, not only by its
// time stamp, which counts whole milliseconds. A save counts as done once the transaction that
// holds it has finished: `saved` counts finished syncs, `pending()` says whether a change is still
// on its way, `whenSaved()` waits for every change made so far.
// A save the browser refuses (its storage full, a transaction it aborts) is tried again, later
// and later, until one is kept: meanwhile `refused` says why, every `whenSaved()` waiting rejects
// at each refusal, and the page tells the player once (Module.pitchquizStorageRefused); the first
// save kept again clears it (Module.pitchquizStorageKept).
Module['pitchquizStorage'] = (function () {
  var root = '/data', storeName = 'FILE_DATA';
  var changed = {};      // paths written since the last moment taken
  var stored = {};       // path -> time stamp (ms) of what IndexedDB holds
  var running = false, scheduled = false, retryTimer = null, retryMs = 0;
  var api = { saved: 0, failed: 0, lastError: '', refused: '', changes: 0, idleWaiters: [] };
  function anyChanged() { for (var k in changed) return true; return false; }
  api.pending = function () { return running || scheduled || retryTimer !== null || anyChanged(); };
  function settle() {
    if (api.pending()) return;
    var waiters = api.idleWaiters;
    api.idleWaiters = [];
    waiters.forEach(function (w) { w.resolve(); });
  }
  function refuse(why) {
    var waiters = api.idleWaiters;
    api.idleWaiters = [];
    waiters.forEach(function (w) { w.reject(new Error('pitchquiz: store: the browser refused the save (' + why + ')')); });
  }
  function describe(err) {
    if (err && err.name && err.message) return err.name + ': ' + err.message;
    return String(err && err.name ? err.name : err);
  }
  function list() {
    var out = {}, check = [root];
    while (check.length) {
      var dir = check.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name, st = FS.stat(path);
        out[path] = st;
        if (FS.isDir(st.mode)) check.push(path);
      });
    }
    return out;
  }
  // The moment: what must be put (as IDBFS keeps an entry) and what deleted, from one step.
  function takeMoment() {
    var now = list(), puts = {}, removes = [];
    Object.keys(now).forEach(function (path) {
      var st = now[path];
      if (!changed[path] && stored[path] === st.mtime.getTime()) return;
      var entry = { timestamp: st.mtime, mode: st.mode };
      if (FS.isFile(st.mode)) entry.contents = FS.readFile(path);  // a copy
      puts[path] = entry;
    });
    Object.keys(stored).forEach(function (path) { if (!now[path]) removes.push(path); });
    changed = {};
    return { puts: puts, removes: removes };
  }
  function finish(moment, err) {
    running = false;
    if (err) {
      api.failed++;
      api.lastError = describe(err);
      if (!api.refused) {
        api.refused = api.lastError;
        console.error('pitchquiz: store: the browser did not keep the last save (' + api.lastError + '); it is tried again');
        if (Module.pitchquizStorageRefused) Module.pitchquizStorageRefused(api.lastError);
      }
      // Kept for the next try; a change made since stays newer than what this one held.
      Object.keys(moment.puts).concat(moment.removes).forEach(function (path) { changed[path] = true; });
      retryMs = Math.min(retryMs ? retryMs * 2 : 1000, 30000);
      retryTimer = setTimeout(function () { retryTimer = null; schedule(); }, retryMs);
      refuse(api.lastError);
    } else {
      api.saved++;
      retryMs = 0;
      if (api.refused) {
        api.refused = '';
        console.warn('pitchquiz: store: the browser keeps the saves again');
        if (Module.pitchquizStorageKept) Module.pitchquizStorageKept();
      }
      Object.keys(moment.puts).forEach(function (path) { stored[path] = moment.puts[path].timestamp.getTime(); });
      moment.removes.forEach(function (path) { delete stored[path]; });
      if (anyChanged()) schedule();
    }
    settle();
  }
  function sync() {
    scheduled = false;
    if (running || retryTimer !== null) return;  // the sync on its way (or its retry) runs again
    var moment;
    try {
      moment = takeMoment();
    } catch (e) {
      moment = { puts: {}, removes: [] };
      running = true;
      return finish(moment, e);
    }
    if (!Object.keys(moment.puts).length && !moment.removes.length) return settle();
    running = true;
    IDBFS.getDB(root, function (err, db) {
      if (err) return finish(moment, err);
      var done = false;
      function end(e) { if (!done) { done = true; finish(moment, e); } }
      try {
        var tx = db.transaction([storeName], 'readwrite'), files = tx.objectStore(storeName);
        tx.oncomplete = function () { end(null); };
        tx.onabort = function () { end(tx.error || 'the transaction was aborted'); };
        tx.onerror = function (e) { e.preventDefault(); };  // the abort that follows says it
        Object.keys(moment.puts).forEach(function (path) { files.put(moment.puts[path], path); });
        moment.removes.forEach(function (path) { files.delete(path); });
      } catch (e) {
        try { if (tx) tx.abort(); } catch (ignored) {}
        end(e);
      }
    });
  }
  function schedule() {
    if (scheduled) return;
    scheduled = true;
    setTimeout(sync, 0);  // after the turn that wrote: its transaction is whole by then
  }
  function touched(path) {
    if (typeof path !== 'string' || path.indexOf(root + '/') !== 0) return;
    api.changes++;
    changed[path] = true;
    schedule();
  }
  function streamPath(stream) { return stream && (stream.path || (stream.node && FS.getPath(stream.node))); }
  // After the start's read: the folder is what IndexedDB holds.
  api.watch = function (readOk) {
    if (readOk) {
      var now = list();
      Object.keys(now).forEach(function (path) { stored[path] = now[path].mtime.getTime(); });
    }
    // Every way the C library changes a file ends in one of these.
    var write = FS.write, ftruncate = FS.ftruncate, truncate = FS.truncate, rename = FS.rename,
        unlink = FS.unlink, rmdir = FS.rmdir, mkdir = FS.mkdir, open = FS.open;
    FS.write = function (stream) { var r = write.apply(FS, arguments); touched(streamPath(stream)); return r; };
    FS.ftruncate = function (fd) { var r = ftruncate.apply(FS, arguments); touched(streamPath(FS.getStream(fd))); return r; };
    FS.truncate = function (path) { var r = truncate.apply(FS, arguments); touched(typeof path === 'string' ? path : streamPath(path)); return r; };
    FS.rename = function (from, to) { var r = rename.apply(FS, arguments); touched(from); touched(to); return r; };
    FS.unlink = function (path) { var r = unlink.apply(FS, arguments); touched(path); return r; };
    FS.rmdir = function (path) { var r = rmdir.apply(FS, arguments); touched(path); return r; };
    FS.mkdir = function (path) { var r = mkdir.apply(FS, arguments); touched(path); return r; };
    FS.open = function (path, flags) {
      var s = open.apply(FS, arguments);
      if (typeof flags === 'number' ? (flags & 64) : /[wa+]/.test(String(flags))) touched(streamPath(s));  // O_CREAT
      return s;
    };
  };
  // Resolves once every change made so far is in IndexedDB; rejects when the browser refuses the
  // save that holds them (it is still tried again: a later whenSaved() waits for that try).
  api.whenSaved = function () {
    return new Promise(function (resolve, reject) { api.idleWaiters.push({ resolve: resolve, reject: reject }); settle(); });
  };
  return api;
})();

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
  var api = { fetched: 0, bytes: 0, waitedFor: [], recentMs: [], stallMs: 8000, parallel: 2 };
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
        console.warn('pitchquiz: picture: ' + f.url + ' cannot be fetched (' + detail + '); the picture is left blank');
      } else if (outcome === 'cancelled') {
        f.state = 'new';
      } else {
        f.state = 'failed';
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

// One tab plays the store at a time, as one copy of the game plays a data directory on the
// desktop: the tab that plays holds the Web Lock below for its whole life, and the browser lets
// go of it however the tab ends (closed, reloaded, crashed). A tab that finds it held writes
// nothing to the store and starts no game: it says "Pitch Quiz is already running" in the
// player's language (--lang, else the browser's) and waits; once the tab that played is gone it
// takes the lock, reads the store as that tab left it and starts the game. A browser without
// Web Locks plays without the lock, and says so on the console.
Module['noInitialRun'] = true;  // main() is called once this tab holds the lock (postRun, below)
Module['pitchquizTab'] = (function () {
  var lockName = 'pitchquiz /data';
  var api = { state: 'asking' };  // 'asking', then 'playing', 'waiting' or 'unlocked'
  var answered = [];
  function holdForever() { return new Promise(function () {}); }
  function answer(state, why) {
    api.state = state;
    if (why) console.warn('pitchquiz: lock: ' + why + '; another tab of the game could play the same storage at the same time');
    answered.splice(0).forEach(function (f) { f(); });
  }
  // Asked at once, while the program downloads: the answer comes long before it is needed.
  api.ask = function () {
    var locks = typeof navigator !== 'undefined' && navigator.locks;
    if (!locks || typeof locks.request !== 'function') return answer('unlocked', 'this browser has no Web Locks');
    try {
      locks.request(lockName, { ifAvailable: true }, function (lock) {
        if (!lock) return answer('waiting');
        answer('playing');
        return holdForever();
      }).catch(function (e) { if (api.state === 'asking') answer('unlocked', String(e)); });
    } catch (e) {
      answer('unlocked', String(e));
    }
  };
  api.whenAnswered = function (f) { if (api.state === 'asking') answered.push(f); else f(); };
  // For a tab that waits: then() once the lock is this tab's.
  api.waitForTurn = function (then) {
    navigator.locks.request(lockName, function () {
      api.state = 'playing';
      then();
      return holdForever();
    });
  };
  return api;
})();

// The store's IndexedDB database is opened while the program compiles: the start's read (below)
// then finds it open. (After this script, once the runtime's own parts, IDBFS among them, exist.)
if (typeof window !== 'undefined' && typeof importScripts === 'undefined') {
  Module['pitchquizTab'].ask();
  Promise.resolve().then(function () {
    if (!pitchquizHasStorage()) return;
    try { IDBFS.getDB('/data', function () {}); } catch (e) {}  // the read says what went wrong
  });
}

// Whether the browser gives the page IndexedDB at all (some private modes and sandboxed frames do
// not: the name is missing, or reading it throws). Without it the game plays from a fresh store
// that nothing keeps, and says so once.
function pitchquizHasStorage() {
  try { return typeof indexedDB !== 'undefined' && !!indexedDB; } catch (e) { return false; }
}

// The start's read of the store: every record of the store's IndexedDB database becomes its file
// or folder in /data, and /data holds nothing else. A storage the browser cannot give back is a
// lost store: the game starts on a fresh one, as on a desktop whose data directory is gone. A
// record that is not one of the game's (its key not a path under /data, or not a file or folder
// as this page writes them) is left aside, as the desktop renames a damaged file: moved under
// the key "pitchquiz-aside/<time>/<its key>", which nothing reads again, and named on the console;
// the rest of the store plays on. (Emscripten's own read gives up at the first such record and
// leaves the folder half read.)
var pitchquizAsidePrefix = 'pitchquiz-aside/';
// Why a record cannot be a file or folder of /data, or '' when it can.
function pitchquizStrayReason(key, entry) {
  if (typeof key !== 'string') return 'its key is not a path';
  if (key.indexOf('/data/') !== 0) return 'not a path under /data';
  var parts = key.split('/').slice(2);
  if (parts.some(function (p) { return p === '' || p === '.' || p === '..'; })) return 'not a plain path under /data';
  if (!entry || typeof entry !== 'object' || typeof entry.mode !== 'number' || !(FS.isDir(entry.mode) || FS.isFile(entry.mode)))
    return 'not a file or folder record';
  var t = entry.timestamp instanceof Date ? entry.timestamp.getTime() : entry.timestamp;
  if (typeof t !== 'number' || !isFinite(t)) return 'no time stamp';
  if (FS.isFile(entry.mode) && !(ArrayBuffer.isView(entry.contents) || entry.contents instanceof ArrayBuffer || Array.isArray(entry.contents)))
    return 'a file without its contents';
  return '';
}
function pitchquizLoadStore(root, then) {
  var storeName = 'FILE_DATA';
  IDBFS.getDB(root, function (err, db) {
    if (err) return then(err);
    var records = [];
    try {
      var tx = db.transaction([storeName], 'readonly');
      tx.onabort = function () { then(tx.error || 'the read was aborted'); };
      tx.onerror = function (e) { e.preventDefault(); };  // the abort that follows says it
      tx.objectStore(storeName).openCursor().onsuccess = function (e) {
        var cursor = e.target.result;
        if (cursor) { records.push({ key: cursor.key, entry: cursor.value }); return cursor.continue(); }
      };
      tx.oncomplete = function () { place(db, records); };
    } catch (e) {
      then(e);
    }
  });
  function place(db, records) {
    var aside = [], kept = {};
    records.sort(function (a, b) { return String(a.key) < String(b.key) ? -1 : String(a.key) > String(b.key) ? 1 : 0; });
    records.forEach(function (r) {
      if (typeof r.key === 'string' && r.key.indexOf(pitchquizAsidePrefix) === 0) return;  // set aside before
      var why = pitchquizStrayReason(r.key, r.entry);
      if (!why) {
        try {
          var e = r.entry, t = e.timestamp instanceof Date ? e.timestamp.getTime() : e.timestamp;
          if (FS.isDir(e.mode)) {
            FS.mkdirTree(r.key, e.mode);
          } else {
            FS.mkdirTree(r.key.substring(0, r.key.lastIndexOf('/')));  // a folder's record missing
            FS.writeFile(r.key, e.contents instanceof Uint8Array ? e.contents : new Uint8Array(e.contents), { canOwn: true });
          }
          FS.chmod(r.key, e.mode);
          FS.utime(r.key, t, t);
          kept[r.key] = true;
        } catch (e) {
          why = 'cannot be made in ' + root + ' (' + (e && e.code ? e.code : e && e.errno !== undefined ? 'errno ' + e.errno : e) + ')';
        }
      }
      if (why) aside.push({ key: r.key, entry: r.entry, why: why });
    });
    // What a read before this one left in the folder (a tab that waited its turn) and the store
    // no longer holds goes, deepest first.
    var local = [], check = [root];
    while (check.length) {
      var dir = check.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        local.push(path);
        if (FS.isDir(FS.stat(path).mode)) check.push(path);
      });
    }
    local.sort().reverse().forEach(function (path) {
      if (kept[path]) return;
      try { if (FS.isDir(FS.stat(path).mode)) FS.rmdir(path); else FS.unlink(path); } catch (e) {}
    });
    if (!aside.length) return then(null, aside, '');
    var stamp = new Date().toISOString().replace(/[:.]/g, '-');
    try {
      var tx = db.transaction([storeName], 'readwrite'), files = tx.objectStore(storeName);
      tx.oncomplete = function () { then(null, aside, pitchquizAsidePrefix + stamp + '/'); };
      tx.onabort = function () { then(null, aside, ''); };  // they stay where they are
      tx.onerror = function (e) { e.preventDefault(); };
      aside.forEach(function (a) {
        files.put(a.entry, pitchquizAsidePrefix + stamp + '/' + (typeof a.key === 'string' ? a.key : JSON.stringify(a.key)));
        files.delete(a.key);
      });
    } catch (e) {
      then(null, aside, '');
    }
  }
}
function pitchquizReadStore(then) {
  if (typeof window !== 'undefined' && window.pitchquizStorageAskedAt === undefined) window.pitchquizStorageAskedAt = performance.now();
  if (!pitchquizHasStorage()) return then(false);
  pitchquizLoadStore('/data', function (err, aside, where) {
    if (err) {
      console.error('pitchquiz: store: the browser storage cannot be read (' + (err && err.name ? err.name + ': ' + err.message : err) + '); starting on a fresh store');
      return then(false);
    }
    if (aside.length) {
      var named = aside.map(function (a) { return JSON.stringify(a.key) + ' (' + a.why + ')'; }).join(', ');
      console.warn('pitchquiz: store: ' + (aside.length === 1 ? 'a record' : aside.length + ' records') + ' of the browser storage ' +
        (aside.length === 1 ? 'is not the game\'s and ' : 'are not the game\'s and ') +
        (where ? (aside.length === 1 ? 'was' : 'were') + ' left aside under ' + where : (aside.length === 1 ? 'stays where it is' : 'stay where they are') + ', unread') +
        ': ' + named + '; the game plays on the rest of the store');
    }
    then(true);
  });
}

function pitchquizWatchStore(readOk) {
  if (pitchquizHasStorage()) Module['pitchquizStorage'].watch(readOk);
}

Module['preRun'] = Module['preRun'] || [];

// The package of the menu's files (pitchquiz.data) must come whole: a site holding a cut copy
// (an upload that broke off) would start the game on damaged files. Its size is known from the
// page (getPreloadedPackage in index.html); its loader makes every file from the one buffer.
// (The preRun callbacks run last pushed first: this one before the loader's own.)
Module['preRun'].push(function () {
  var expected = Module['pitchquizDataSize'], create = Module['FS_createDataFile'], checked = false;
  if (!expected || !create) return;
  Module['FS_createDataFile'] = function (parent, name, data) {
    if (!checked && data && data.buffer) {
      checked = true;
      if (data.buffer.byteLength !== expected) {
        var words = typeof window !== 'undefined' && window.pitchquizWords;
        var text = words ? words.notLoaded(words.holds(data.buffer.byteLength, expected))
          : 'pitchquiz: the game could not be loaded (pitchquiz.data holds ' + data.buffer.byteLength +
            ' bytes, not ' + expected + '). Reload the page to try again.';
        if (Module.pitchquizFatal) Module.pitchquizFatal(text);
        throw new Error(text);
      }
    }
    return create.apply(this, arguments);
  };
});

Module['preRun'].push(function () {
  FS.mkdir('/data');
  if (pitchquizHasStorage()) FS.mount(IDBFS, {}, '/data');
  else console.error('pitchquiz: store: this browser gives the page no storage (IndexedDB); the game plays, but its progress will not be kept');
  addRunDependency('pitchquiz-storage');
  // Read beside the lock's answer; a tab that waits reads the store again when its turn comes.
  pitchquizReadStore(function (readOk) {
    Module['pitchquizTab'].whenAnswered(function () {
      if (Module['pitchquizTab'].state !== 'waiting') pitchquizWatchStore(readOk);
      if (typeof window !== 'undefined') window.pitchquizStorageAt = performance.now();
      removeRunDependency('pitchquiz-storage');
    });
  });
});

// The game starts once the runtime is ready and this tab may play the store. From then on it
// hears when the page is hidden and shown again.
function pitchquizStartGame(args) {
  callMain(args);
  function tell() { Module.ccall('pitchquiz_page_hidden', null, ['number'], [document.hidden ? 1 : 0]); }
  if (typeof document === 'undefined') return;
  document.addEventListener('visibilitychange', tell);
  if (document.hidden) tell();
}

Module['postRun'] = Module['postRun'] || [];
Module['postRun'].push(function () {
  var tab = Module['pitchquizTab'], args = Module['arguments'];
  if (tab.state !== 'waiting') return pitchquizStartGame(args);
  var lang = args.indexOf('--lang') >= 0 ? args[args.indexOf('--lang') + 1] || '' : '';
  var words = JSON.parse(Module.ccall('pitchquiz_already_running_words', 'string', ['string'], [lang]));
  console.warn('pitchquiz: the game is already running in another tab of this browser; this tab starts it once that one is closed');
  if (Module.pitchquizWaiting) Module.pitchquizWaiting(words);
  tab.waitForTurn(function () {
    if (Module.pitchquizTakingOver) Module.pitchquizTakingOver();
    pitchquizReadStore(function (readOk) {
      pitchquizWatchStore(readOk);
      pitchquizStartGame(args);
    });
  });
});

// Browsers start sound only after a gesture: the first tap, click or key resumes it.
(function () {
  if (typeof window === 'undefined' || typeof document === 'undefined') return;
  function resume() {
    var sdl = Module['SDL2'];
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
    if (ctx && ctx.state === 'running') {
      ['pointerdown', 'touchend', 'keydown', 'mousedown'].forEach(function (e) { window.removeEventListener(e, resume, true); });
    }
  }
  ['pointerdown', 'touchend', 'keydown', 'mousedown'].forEach(function (e) { window.addEventListener(e, resume, true); });
  Module['pitchquizAudioState'] = function () {
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
  };
})();

// The page's hook into the game (its test reads scenes and button places through it).
Module['pitchquizProbe'] = function (command) {
  return JSON.parse(Module.ccall('pitchquiz_probe', 'string', ['string'], [command]));
};
