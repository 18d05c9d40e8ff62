// Runtime functions SDL's own JavaScript calls but does not ask for (autoResumeAudioContext to
// start sound on the first gesture, dynCall from its threads): pitchquiz_keep_runtime, called
// once at start, brings them into the page.
mergeInto(LibraryManager.library, {
  pitchquiz_keep_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  pitchquiz_keep_runtime: function () {},
});
