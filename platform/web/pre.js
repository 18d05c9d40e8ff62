// The page's side of the browser build, run before the game: how the game starts (its arguments,
// the store read and the tab's lock answered before main(), the package checked whole) and the
// hook the page (and its test) reads. Its parts, run before this file: pre_storage.js (the progress
// store in IndexedDB), pre_portraits.js (the files fetched from the site), pre_tab_lock.js (one tab
// at a time), pre_sound.js (sound after the first gesture). The game itself knows none of this.

// The progress store, the services and the analytics live in /data, kept in IndexedDB.
Module['arguments'] = Module['arguments'] || ['--data-dir', '/data'];

// The store's IndexedDB database is opened while the program compiles: the start's read (below)
// then finds it open. (After this script, once the runtime's own parts, IDBFS among them, exist.)
if (typeof window !== 'undefined' && typeof importScripts === 'undefined') {
  Module['pitchquizTab'].ask();
  Promise.resolve().then(function () {
    if (!pitchquizHasStorage()) return;
    try { IDBFS.getDB('/data', function () {}); } catch (e) {}  // the read says what went wrong
    // Once the lock says this tab plays (or that there is no lock), the store's records are read
    // ahead; the start places them. A tab that waits reads nothing until its turn.
    Module['pitchquizTab'].whenAnswered(function () {
      if (Module['pitchquizTab'].state !== 'waiting') pitchquizReadStoreEarly();
    });
  });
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
  // Read only once the tab's lock is settled, by a tab that may play (mostly the read started
  // ahead, already done); a tab that waits reads the store when its turn comes.
  Module['pitchquizTab'].whenAnswered(function () {
    function done() {
      if (typeof window !== 'undefined') window.pitchquizStorageAt = performance.now();
      removeRunDependency('pitchquiz-storage');
    }
    if (Module['pitchquizTab'].state === 'waiting') return done();
    pitchquizReadStore(function (readOk) {
      pitchquizWatchStore(readOk);
      done();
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

// The page's hook into the game (its test reads scenes and button places through it).
Module['pitchquizProbe'] = function (command) {
  return JSON.parse(Module.ccall('pitchquiz_probe', 'string', ['string'], [command]));
};
