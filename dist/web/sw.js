// The page's service worker: keeps every file of one build in a cache
// named for that build, and answers the page's requests from it, so that
// after one visit the game loads and plays without the network. A new
// build's worker fills its own cache and then waits: the page offers the
// update, and the worker takes over when asked (the "activate" message) or
// once no page of the old build is open; it then drops the old build's
// cache. A page is thus always served from one build's files.
//
// BUILD and FILES are written by the build (tools/web-page.py).
"use strict";
const BUILD = "@BUILD@";
const FILES = @FILES@;
const PREFIX = "zelvora-";
const CACHE = PREFIX + BUILD;

self.addEventListener("install", function (event) {
  // Each file checked with the server before it is kept, so that a new
  // build never keeps an old file; a file the browser already holds and
  // the server says is unchanged (the page has just downloaded them all)
  // is not downloaded again.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) {
      return new Request(file, { cache: "no-cache" });
    }));
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil((async function () {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("message", function (event) {
  if (event.data === "activate") self.skipWaiting();
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async function () {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
