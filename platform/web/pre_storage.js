// The page's progress store: /data kept in the browser's IndexedDB storage, read at the start and
// saved after every turn that changed it (platform/web/pre.js starts it).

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
// The records of the store's database, as one read transaction sees them: then(err) or
// then(null, db, records). It needs no file system, so a tab that may play starts it as soon as
// the tab's lock says so, while the program still compiles (pitchquizReadStoreEarly).
function pitchquizReadRecords(root, then) {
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
      tx.oncomplete = function () { then(null, db, records); };
    } catch (e) {
      then(e);
    }
  });
}
// The read started ahead: null, or its answer once it came (its callbacks meanwhile).
var pitchquizEarlyRead = null;
function pitchquizReadStoreEarly() {
  if (pitchquizEarlyRead || !pitchquizHasStorage()) return;
  if (typeof window !== 'undefined' && window.pitchquizStorageAskedAt === undefined) window.pitchquizStorageAskedAt = performance.now();
  var read = pitchquizEarlyRead = { answer: null, waiting: [] };
  try {
    pitchquizReadRecords('/data', function () {
      read.answer = arguments;
      read.waiting.splice(0).forEach(function (f) { f.apply(null, read.answer); });
    });
  } catch (e) {
    read.answer = [e];
  }
}
function pitchquizLoadStore(root, then) {
  var storeName = 'FILE_DATA';
  var early = pitchquizEarlyRead;
  pitchquizEarlyRead = null;  // taken once: a read after this one (a tab that waited) reads afresh
  function got(err, db, records) { if (err) then(err); else place(db, records); }
  if (early && early.answer) got.apply(null, early.answer);
  else if (early) early.waiting.push(got);
  else pitchquizReadRecords(root, got);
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
