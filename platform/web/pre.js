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
Module['pitchquizStorage'] = (function () {
  var root = '/data', storeName = 'FILE_DATA';
  var changed = {};      // paths written since the last moment taken
  var stored = {};       // path -> time stamp (ms) of what IndexedDB holds
  var running = false, scheduled = false, retryTimer = null, retryMs = 0;
  var api = { saved: 0, failed: 0, lastError: '', changes: 0, idleWaiters: [] };
  function anyChanged() { for (var k in changed) return true; return false; }
  api.pending = function () { return running || scheduled || retryTimer !== null || anyChanged(); };
  function settle() {
    if (api.pending()) return;
    var waiters = api.idleWaiters;
    api.idleWaiters = [];
    waiters.forEach(function (w) { w(); });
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
      api.lastError = String(err);
      if (!retryMs) console.error('pitchquiz: store: the browser did not keep the last save (' + err + ')');
      // Kept for the next try; a change made since stays newer than what this one held.
      Object.keys(moment.puts).concat(moment.removes).forEach(function (path) { changed[path] = true; });
      retryMs = Math.min(retryMs ? retryMs * 2 : 1000, 30000);
      retryTimer = setTimeout(function () { retryTimer = null; schedule(); }, retryMs);
    } else {
      api.saved++;
      retryMs = 0;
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
  // Resolves once every change made so far is in IndexedDB.
  api.whenSaved = function () {
    return new Promise(function (resolve) { api.idleWaiters.push(resolve); settle(); });
  };
  return api;
})();

// Portraits: plain files of the site, fetched into the page's file system ahead of their
// question; one that has not arrived when its question comes is fetched at once, and the
// question waits for it as it would for a slow disk.
Module['pitchquizFiles'] = (function () {
  var state = {};  // path -> 'fetching' | 'done' | 'missing'
  var api = { fetched: 0, waited: 0, bytes: 0, waitedFor: [], gaveUp: [] };
  function exists(path) { try { FS.stat(path); return true; } catch (e) { return false; } }
  function store(path, bytes) {
    var dir = path.substring(0, path.lastIndexOf('/'));
    try { FS.mkdirTree(dir); } catch (e) {}
    FS.writeFile(path, bytes);
    api.bytes += bytes.length;
    api.fetched++;
    state[path] = 'done';
  }
  api.prefetch = function (url, path) {
    if (state[path] || exists(path)) return;
    state[path] = 'fetching';
    fetch(url).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (buffer) {
      if (state[path] === 'fetching') store(path, new Uint8Array(buffer));
    }).catch(function () {
      if (state[path] === 'fetching') delete state[path];  // fetched again when needed
    });
  };
  // After the first frame: what no screen needs at the start but some screen may need at once.
  api.later = ['content/ui/house_interstitial_1.png', 'content/ui/house_interstitial_2.png', 'content/ui/house_rewarded.png'];
  api.fetchLater = function () { api.later.forEach(function (url) { api.prefetch(url, '/' + url); }); };

  // The one wait of the page: a question cannot be shown without its picture, and the game asks
  // for it in the middle of a frame. A synchronous request of the page could not be given up: a
  // site that stops answering would hold the whole page for as long as it is silent. So a small
  // worker of the page's own fetches the file into shared memory while the page watches it come;
  // once nothing has come for stallMs the page gives up, the picture is left blank (one line on
  // the console) and the game goes on. A worker is started only from a page that is not busy, so
  // it is made at the start, and the synchronous request stands in until it is ready.
  api.stallMs = 8000;
  var maxBytes = 8 * 1024 * 1024;  // the largest picture a pack may hold
  var fetcher = null;  // { worker, ready, control: Int32Array, data: Uint8Array }, both shared
  function fetcherMain() {
    // control: [0] 0 on its way, 1 done, 2 failed (HTTP status in [2]), 3 too large; [1] bytes so far
    onmessage = function (e) {
      var m = e.data, control = new Int32Array(m.control), data = new Uint8Array(m.data), got = 0;
      function end(outcome) { Atomics.store(control, 0, outcome); }
      fetch(m.url, { cache: 'no-store' }).then(function (r) {
        Atomics.store(control, 2, r.status);
        if (!r.ok) return end(2);
        var reader = r.body.getReader();
        return (function pump() {
          return reader.read().then(function (chunk) {
            if (chunk.done) return end(1);
            if (got + chunk.value.length > data.length) { reader.cancel(); return end(3); }
            data.set(chunk.value, got);
            got += chunk.value.length;
            Atomics.store(control, 1, got);
            return pump();
          });
        })();
      }).catch(function () { end(2); });
    };
    postMessage('ready');
  }
  function makeFetcher() {
    if (typeof SharedArrayBuffer === 'undefined' || typeof Worker === 'undefined' || typeof Blob === 'undefined') return;
    try {
      var made = { ready: false, control: new Int32Array(new SharedArrayBuffer(16)), data: null };
      made.worker = new Worker(URL.createObjectURL(new Blob(['(' + fetcherMain.toString() + ')()'], { type: 'text/javascript' })));
      made.worker.onmessage = function () { made.ready = true; };
      fetcher = made;
    } catch (e) {
      fetcher = null;  // the synchronous request serves
    }
  }
  api.startFetcher = makeFetcher;
  // 'done' with the bytes, 'missing' (the site has no such file), or 'stalled'.
  function fetchWatched(url) {
    var f = fetcher, control = f.control;
    if (!f.data) f.data = new Uint8Array(new SharedArrayBuffer(maxBytes));
    Atomics.store(control, 0, 0);
    Atomics.store(control, 1, 0);
    Atomics.store(control, 2, 0);
    f.worker.postMessage({ url: new URL(url, location.href).href, control: control.buffer, data: f.data.buffer });
    var seen = 0, since = performance.now(), outcome;
    while ((outcome = Atomics.load(control, 0)) === 0) {
      var got = Atomics.load(control, 1);
      if (got !== seen) {
        seen = got;
        since = performance.now();
      } else if (performance.now() - since > api.stallMs) {
        // Its fetch may still answer later, into this memory: the worker goes, and another is made.
        f.worker.terminate();
        fetcher = null;
        makeFetcher();
        return { outcome: 'stalled' };
      }
    }
    if (outcome !== 1) return { outcome: 'missing', why: outcome === 3 ? 'larger than ' + maxBytes + ' bytes' : control[2] ? 'HTTP ' + control[2] : 'no answer' };
    return { outcome: 'done', bytes: f.data.slice(0, Atomics.load(control, 1)) };
  }
  function fetchSynchronously(url) {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url, false);
    xhr.overrideMimeType('text/plain; charset=x-user-defined');
    try { xhr.send(null); } catch (e) { return { outcome: 'missing', why: String(e) }; }
    if (xhr.status !== 200) return { outcome: 'missing', why: 'HTTP ' + xhr.status };
    var text = xhr.responseText, bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return { outcome: 'done', bytes: bytes };
  }
  api.fetchNow = function (url, path) {
    if (state[path] === 'done' || exists(path)) return true;
    if (state[path] === 'missing') return false;
    api.waited++;
    api.waitedFor.push(url);
    var got = fetcher && fetcher.ready ? fetchWatched(url) : fetchSynchronously(url);
    if (got.outcome === 'done') {
      store(path, got.bytes);
      return true;
    }
    api.gaveUp.push(url);
    if (got.outcome === 'stalled') {
      delete state[path];  // asked again when it is needed again
      console.warn('pitchquiz: picture: ' + url + ': the site sent nothing for ' + api.stallMs / 1000 + ' s; the picture is left blank');
    } else {
      state[path] = 'missing';
      console.warn('pitchquiz: picture: ' + url + ' cannot be fetched (' + got.why + '); the picture is left blank');
    }
    return false;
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
  // Asked at once, while the program downloads: the answer comes long before it is needed. The
  // page asks as it opens (index.html, window.pitchquizLockAnswer), and this takes its answer.
  api.ask = function () {
    var early = typeof window !== 'undefined' ? window.pitchquizLockAnswer : null;
    if (early && typeof early.then === 'function') {
      early.then(function (got) { if (typeof got === 'string') answer(got); else answer('unlocked', got.error); });
      return;
    }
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
  Module['pitchquizFiles'].startFetcher();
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

// The start's read of the store. A storage the browser cannot give back is a lost store: the
// game starts on a fresh one, as on a desktop whose data directory is gone.
function pitchquizReadStore(then) {
  if (typeof window !== 'undefined' && window.pitchquizStorageAskedAt === undefined) window.pitchquizStorageAskedAt = performance.now();
  if (!pitchquizHasStorage()) return then(false);
  FS.syncfs(true, function (err) {
    if (err) console.error('pitchquiz: store: the browser storage cannot be read (' + err + '); starting on a fresh store');
    then(!err);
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

// main() waits only for this tab's answer to the lock: the store is read beside the program's
// first frame (the splash's first look, which needs nothing of it), and the game itself is made
// once it has been read (app/platform_parts_web.cpp asks pitchquizStoreRead).
var pitchquizFirstRead = { done: false, then: [] };
function pitchquizWhenFirstRead(f) { if (pitchquizFirstRead.done) f(); else pitchquizFirstRead.then.push(f); }
function pitchquizStoreReady(readOk) {
  pitchquizWatchStore(readOk);
  Module['pitchquizStoreRead'] = true;
}

Module['preRun'].push(function () {
  FS.mkdir('/data');
  if (pitchquizHasStorage()) FS.mount(IDBFS, {}, '/data');
  else console.error('pitchquiz: store: this browser gives the page no storage (IndexedDB); the game plays, but its progress will not be kept');
  addRunDependency('pitchquiz-tab');
  Module['pitchquizTab'].whenAnswered(function () { removeRunDependency('pitchquiz-tab'); });
  // Read beside the lock's answer; a tab that waits reads the store again when its turn comes.
  pitchquizReadStore(function (readOk) {
    Module['pitchquizTab'].whenAnswered(function () {
      if (Module['pitchquizTab'].state !== 'waiting') pitchquizStoreReady(readOk);
      if (typeof window !== 'undefined') window.pitchquizStorageAt = performance.now();
      pitchquizFirstRead.done = true;
      pitchquizFirstRead.then.splice(0).forEach(function (f) { f(); });
    });
  });
});

// The game starts once the runtime is ready and this tab may play the store (its first frame at
// once, the game itself once the store is read). From then on it hears when the page is hidden
// and shown again.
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
  // Its turn is taken only after the first read has ended, so the two reads never overlap.
  pitchquizWhenFirstRead(function () {
    tab.waitForTurn(function () {
      if (Module.pitchquizTakingOver) Module.pitchquizTakingOver();
      pitchquizReadStore(function (readOk) {
        pitchquizStoreReady(readOk);
        pitchquizStartGame(args);
      });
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
