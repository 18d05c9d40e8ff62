// The page's side of the browser build, run before the game: its progress store in the browser's
// IndexedDB storage, the portraits fetched from the site, sound after the first gesture, and the
// hooks the page (and its test) reads. The game itself knows none of this.

// The progress store, the services and the analytics live in /data, kept in IndexedDB.
Module['arguments'] = Module['arguments'] || ['--data-dir', '/data'];

// Saving. Every change to a file under /data is written to IndexedDB after the turn that made
// it: the whole folder in one IndexedDB transaction, so what the browser keeps is always one
// moment of the folder, as a power cut would leave a disk (SQLite recovers from either). A save
// counts as done once the sync that follows it has finished: `saved` counts finished syncs,
// `pending()` says whether a change is still on its way.
Module['pitchquizStorage'] = (function () {
  var root = '/data';
  var dirty = false, running = false, scheduled = false;
  var api = { saved: 0, failed: 0, lastError: '', changes: 0, idleWaiters: [] };
  function settle() {
    if (dirty || running || scheduled) return;
    var waiters = api.idleWaiters;
    api.idleWaiters = [];
    waiters.forEach(function (w) { w(); });
  }
  function sync() {
    scheduled = false;
    if (running) return;  // the sync on its way runs again when it ends
    dirty = false;
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) {
        api.failed++;
        api.lastError = String(err);
        console.error('pitchquiz: store: the browser did not keep the last save (' + err + ')');
      } else {
        api.saved++;
      }
      if (dirty) schedule();
      settle();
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
    dirty = true;
    schedule();
  }
  function streamPath(stream) { return stream && (stream.path || (stream.node && FS.getPath(stream.node))); }
  api.watch = function () {
    // Every way the C library changes a file ends in one of these.
    var write = FS.write, ftruncate = FS.ftruncate, truncate = FS.truncate, rename = FS.rename,
        unlink = FS.unlink, rmdir = FS.rmdir, open = FS.open;
    FS.write = function (stream) { var r = write.apply(FS, arguments); touched(streamPath(stream)); return r; };
    FS.ftruncate = function (fd) { var r = ftruncate.apply(FS, arguments); touched(streamPath(FS.getStream(fd))); return r; };
    FS.truncate = function (path) { var r = truncate.apply(FS, arguments); touched(typeof path === 'string' ? path : streamPath(path)); return r; };
    FS.rename = function (from, to) { var r = rename.apply(FS, arguments); touched(from); touched(to); return r; };
    FS.unlink = function (path) { var r = unlink.apply(FS, arguments); touched(path); return r; };
    FS.rmdir = function (path) { var r = rmdir.apply(FS, arguments); touched(path); return r; };
    FS.open = function (path, flags) {
      var s = open.apply(FS, arguments);
      if (typeof flags === 'number' ? (flags & 64) : /[wa+]/.test(String(flags))) touched(streamPath(s));  // O_CREAT
      return s;
    };
  };
  api.pending = function () { return dirty || running || scheduled; };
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
  var api = { fetched: 0, waited: 0, bytes: 0, waitedFor: [] };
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
  api.fetchNow = function (url, path) {
    if (state[path] === 'done' || exists(path)) return true;
    if (state[path] === 'missing') return false;
    api.waited++;
    api.waitedFor.push(url);
    // The one synchronous read of the page: the question cannot be shown without its picture.
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url, false);
    xhr.overrideMimeType('text/plain; charset=x-user-defined');
    try { xhr.send(null); } catch (e) { return false; }
    if (xhr.status !== 200) {
      state[path] = 'missing';
      return false;
    }
    var text = xhr.responseText, bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    store(path, bytes);
    return true;
  };
  return api;
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('pitchquiz-storage');
  FS.syncfs(true, function (err) {
    // A storage the browser cannot give back is a lost store: the game starts on a fresh one, as
    // on a desktop whose data directory is gone.
    if (err) console.error('pitchquiz: store: the browser storage cannot be read (' + err + '); starting on a fresh store');
    Module['pitchquizStorage'].watch();
    if (typeof window !== 'undefined') window.pitchquizStorageAt = performance.now();
    removeRunDependency('pitchquiz-storage');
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
