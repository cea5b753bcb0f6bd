// Keeps every file of the page after the first visit and serves them from
// there, so the game starts with no network at all. The build writes BUILD:
// the page's files and a version made from their contents. A new build is a
// new sw.js, which the browser installs beside the old one; it takes over as
// soon as it holds every file, and the old files go.
'use strict';

const BUILD = {"version": "unbuilt", "files": []};
const CACHE_PREFIX = 'skyjump-';
const CACHE = CACHE_PREFIX + BUILD.version;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) =>
        // Asked of the server again, past any copy the browser holds, so that the
        // files kept are the ones of this version.
        cache.addAll(BUILD.files.map((file) => new Request(file, {cache: 'no-cache'}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(
      keys.filter((key) => key.startsWith(CACHE_PREFIX) && key !== CACHE)
        .map((key) => caches.delete(key))))
    // The page of the first visit is served from here too, without waiting
    // for a reload: it keeps working when the network goes.
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, {ignoreSearch: true})
      // The page is opened by its folder's address as well as by its own name.
      .then((kept) => kept || (request.mode === 'navigate' ? cache.match('index.html') : kept))
      .then((kept) => kept || fetch(request))));
});
