// Keeps the whole site in the browser's cache, so the page plays with the
// network gone after its first visit. The build writes the version and the
// file list in; a new version installs a new cache and deletes the old.
const CACHE = 'quorblex-@STAMP@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('quorblex-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The site's own files come from the cache (the page's address with its
// query, ?replay=..., is the page itself); anything else, such as a replay
// fetched from elsewhere, goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, {ignoreSearch: url.pathname.endsWith('/') || url.pathname.endsWith('/index.html')})
      .then((hit) => hit || fetch(request))));
});
