// One tab of the browser plays the store at a time.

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
