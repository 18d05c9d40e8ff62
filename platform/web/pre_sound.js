// Sound, which browsers allow only after a gesture.

// Browsers start sound only after a gesture: the first tap, click or key opens the game's sound
// device (or resumes it).
(function () {
  if (typeof window === 'undefined' || typeof document === 'undefined') return;
  function resume() {
    // The game opens its sound device here, in the gesture's own handler (Safari starts sound
    // only there): making it is a long task that no start pays for.
    if (typeof calledRun !== 'undefined' && calledRun && Module['_pitchquiz_open_sound']) Module['_pitchquiz_open_sound']();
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
