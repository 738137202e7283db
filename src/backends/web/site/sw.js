// The site's service worker: keeps every file of the site, so that a second
// visit plays without the network. The build fills in the files and a
// version drawn from their contents; a new build is a new version, whose
// files replace the old ones once they are all in.
'use strict';

const kVersion = '@VERSION@';
const kFiles = ['./', @FILES@];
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
// page is the same page), everything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
