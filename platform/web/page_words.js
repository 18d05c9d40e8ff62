// The words the page itself says before the game's program has loaded (index.html): the loading
// bar's, the cover of a phone held on its side, the refused save's notice and what stopped a
// start. English here, each under its key; the other languages' come from their catalogues
// (po/<code>.po, the key as msgctxt: po/update_pot.sh takes these texts into po/pitchquiz.pot),
// and scripts/web/seal_site.js writes the table of every language of po/LINGUAS into the page.
// A {name} in a text is what the page fills in there; a translation keeps it, in any place.
'use strict';

function PQ_TEXT(key, english) { return [key, english]; }

module.exports = Object.fromEntries([
  PQ_TEXT('page.loading', 'Loading…'),
  // {share}: how much of the download has come, a whole number from 0 to 100.
  PQ_TEXT('page.loadingShare', 'Loading… {share}%'),
  PQ_TEXT('page.starting', 'Starting…'),
  PQ_TEXT('page.fromFile', 'Pitch Quiz cannot start from a file on this device: it must be opened from a web server.'),
  PQ_TEXT('page.owner', "For the site's owner: serve the site's folder from any web server (scripts/web/serve.js of the game will do)."),
  // {what}: what the browser lacks (a name such as WebAssembly).
  PQ_TEXT('page.needs', 'Pitch Quiz cannot start in this browser: it needs {what}.'),
  PQ_TEXT('page.recent', 'Please open it in a recent Chrome, Edge, Firefox or Safari.'),
  // {seconds}: how long nothing has come.
  PQ_TEXT('page.stalledDownload', 'Still loading… the site has sent nothing for {seconds} s. Reload the page to try again.'),
  // {seconds}: how long the browser's storage has been asked.
  PQ_TEXT('page.stalledStorage', "Still starting… the browser's storage has not answered for {seconds} s. Closing other tabs of this site, or reloading the page, may help."),
  // {why}: what went wrong, in the page's words below or the browser's own (English).
  PQ_TEXT('page.notLoaded', 'pitchquiz: the game could not be loaded ({why}). Reload the page to try again.'),
  // {why}: what went wrong, in the page's words below or the browser's own (English).
  PQ_TEXT('page.notStarted', 'pitchquiz: the game could not start ({why}). Reload the page to try again.'),
  // {why}: the program's own words for what stopped it (English).
  PQ_TEXT('page.stopped', 'pitchquiz: the game stopped ({why}). Reload the page to play on.'),
  // {file}: the name of the game's file (pitchquiz.js).
  PQ_TEXT('page.fileMissing', '{file} could not be loaded'),
  PQ_TEXT('page.brokeOff', 'the download broke off'),
  // The server refused to send the game's package.
  PQ_TEXT('page.refused', 'refused'),
  // {got} and {want}: numbers of bytes.
  PQ_TEXT('page.holds', 'pitchquiz.data holds {got} bytes, not {want}'),
  // What a screen reader says the game's picture is.
  PQ_TEXT('page.game', 'Pitch Quiz, the game: name the footballer in the photo'),
  PQ_TEXT('page.turnTitle', 'Turn your phone upright'),
  PQ_TEXT('page.turnBody', 'Pitch Quiz is made for a phone held upright.'),
  PQ_TEXT('page.playAnyway', 'Play anyway'),
  PQ_TEXT('page.refusedTitle', 'Your progress is not being saved'),
  PQ_TEXT('page.refusedBody', 'The browser refused to keep it (its storage may be full). The game keeps trying; freeing space for this site may help.'),
]);
