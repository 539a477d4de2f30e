// The page's service worker: keeps one build for offline play, in a cache named after the
// build's content hash, so the page, its script, its wasm and its data always come from one build.
// Online, the network answers first (a new build is played at the next load); offline, the cache.
// A new build installs its own cache whole and then drops the old one.
const BUILD = '@BUILD_HASH@';
const CACHE = 'breadshop-' + BUILD;
const FILES = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest', 'icon.svg',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('breadshop-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(fetch(event.request).catch(() =>
    caches.open(CACHE).then(cache => cache.match(event.request, { ignoreSearch: true }))
      .then(hit => hit || Response.error())));
});
