// The game's service worker: it keeps one build of the site (the files its sealing step listed
// below, each checked against its hash as it is fetched) so that the game opens and plays with no
// network after the first visit, also as the app added to a home screen, and it keeps the
// portraits the page fetched lately (the next questions' ones, fetched ahead) for the same.
//
// One build at a time: a new build's worker installs beside the running one, with a store of its
// own, and waits; it takes over when no tab of the old build is left (the next start of the game),
// and only then are the old build's files dropped. A tab is served only from the store of the
// build that started it, so no tab ever mixes two builds' files.
'use strict';
// { version, files: [{ url, sha256, later }] }, written by scripts/web/seal_site.js; the page is
// './', and a file marked later is kept as the page fetches it rather than at the install.
const build = PITCHQUIZ_SEALED_BUILD;
const SITE = 'pitchquiz-site-';
const STORE = SITE + build.version;
const PORTRAITS = 'pitchquiz-portraits';
const PORTRAITS_KEPT = 50;  // the last ones fetched: a few runs' worth of questions
const scope = new URL(self.registration.scope);
const own = new Map(build.files.map((f) => [new URL(f.url, scope).href, f]));
const portrait = new RegExp('^' + scope.pathname.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + 'content/players/[^/]+\\.(png|jpg|webp)$');

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// A file of the build into its store, if it is the very one listed: false if it is not (the
// site changed meanwhile). Kept as the bytes they are: the host's encoding and its length no
// longer apply (the page's loading bar reads them).
async function keep(store, f, response) {
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== f.sha256) return false;
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.set('Content-Length', String(bytes.byteLength));
  await store.put(new URL(f.url, scope).href, new Response(bytes, { status: response.status, statusText: response.statusText, headers }));
  return true;
}

// Every file of the build (but those kept later), or none: a file that is not the one listed
// fails the install, and the browser tries again at a later visit. The browser's cache answers
// most of it (the program's files are cached for ever, the rest revalidated).
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const store = await caches.open(STORE);
    await Promise.all(build.files.filter((f) => !f.later).map(async (f) => {
      const url = new URL(f.url, scope).href;
      if (await store.match(url)) return;
      const response = await fetch(url, { credentials: 'same-origin' });
      if (!response.ok) throw new Error(`${f.url}: HTTP ${response.status}`);
      if (!(await keep(store, f, response))) throw new Error(`${f.url} is not this build's (the site changed meanwhile)`);
    }));
    // The very first build: no tab runs another one, so it serves from now on.
    if (!(await caches.keys()).some((k) => k.startsWith(SITE) && k !== STORE)) await self.skipWaiting();
  })().catch(async (e) => {
    await caches.delete(STORE);
    throw e;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const older = (await caches.keys()).filter((k) => k.startsWith(SITE) && k !== STORE);
    // A new build's portraits may differ under the same names: they are fetched again.
    if (older.length) await caches.delete(PORTRAITS);
    await Promise.all(older.map((k) => caches.delete(k)));
    // On a first visit the tab already playing fetches its coming portraits through this worker.
    if (!older.length) await self.clients.claim();
  })());
});

async function keepPortrait(request, response) {
  const store = await caches.open(PORTRAITS);
  await store.put(request, response);
  const keys = await store.keys();  // oldest first
  await Promise.all(keys.slice(0, Math.max(0, keys.length - PORTRAITS_KEPT)).map((k) => store.delete(k)));
}

async function portraitFor(request) {
  const kept = await (await caches.open(PORTRAITS)).match(request, { ignoreSearch: true });
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) await keepPortrait(request.url, response.clone());
  return response;
}

async function fileFor(request, f) {
  const store = await caches.open(STORE);
  const kept = await store.match(new URL(f.url, scope).href);
  if (kept) return kept;
  const response = await fetch(request);
  if (f.later && response.ok) await keep(store, f, response.clone()).catch(() => false);
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  // The game's page itself: this build's copy (the browser checks for a newer worker on its own).
  if (request.mode === 'navigate' && (url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html')) {
    event.respondWith(caches.open(STORE).then((s) => s.match(scope.href)).then((kept) => kept || fetch(request)));
    return;
  }
  url.search = '';
  if (own.has(url.href)) {
    event.respondWith(fileFor(request, own.get(url.href)));
  } else if (portrait.test(url.pathname)) {
    event.respondWith(portraitFor(request));
  }
});

// The page names the portraits it fetched before this worker served it (a first visit): they
// are kept too, from the browser's cache where it holds them.
self.addEventListener('message', (event) => {
  const data = event.data || {};
  if (!Array.isArray(data.keepPortraits)) return;
  event.waitUntil(Promise.all(data.keepPortraits.map(async (u) => {
    const url = new URL(u, scope);
    if (url.origin !== scope.origin || !portrait.test(url.pathname)) return;
    if (await (await caches.open(PORTRAITS)).match(url.href)) return;
    const response = await fetch(url.href).catch(() => null);
    if (response && response.ok) await keepPortrait(url.href, response);
  })));
});
