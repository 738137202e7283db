// The site's service worker: keeps every file of the site, so that a second
// visit plays without the network. The build fills in the files and a
// version drawn from their contents; a new build is a new version, whose
// files replace the old ones once they are all in. The page registers it once
// its own files have come: the install's requests are answered from the
// browser's cache, revalidated with the server's validators.
'use strict';

const kVersion = '@VERSION@';
const kFiles = [/* @FILES@ */];
const kCache = `farhaven-${kVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('farhaven-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache (whatever the address's query: the
// page is the same page; the folder's address is its index.html),
// everything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  const name = url.pathname.endsWith('/') ? new URL('index.html', url).href : request;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(name, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
