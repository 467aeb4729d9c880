// The game's service worker: keeps one version of the game (the page and every file it
// names) so that it starts with no network after the first visit.
// A new version is fetched in the background while the old one plays; it waits until every
// tab of the old one is closed and is used from the next start, never in a game under way.
const VERSION = '{{{ VERSION }}}';
const FILES = {{{ FILES }}};
const PAGE = '{{{ PAGE }}}';  // this version's index.html
const CACHE = 'legion-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('legion-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));  // the first visit's page is kept from now on
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // A start asks for the page under any address in scope: it is this version's page.
  const navigation = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(navigation ? PAGE : request))
    .then((kept) => kept || fetch(request)));
});
