// The page's service worker: keeps this build's files so that a second visit starts without a
// network. web/package.mjs writes the cache's name (one per build) and the file list in.
//
// The hashed build files never change under their names, so they are answered from the cache. The
// page itself (index.html, which names the build) is asked of the network first, so a new build
// arrives on the next visit, and answered from the cache when the network is not there. A new
// build's worker takes over at once and drops the caches of older builds.
var CACHE = /*HELI_CACHE*/"dev";
var FILES = /*HELI_FILES*/[];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('heli-rescue-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

function isPage(request) {
  return request.mode === 'navigate' || /\/(index\.html)?$/.test(new URL(request.url).pathname);
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (isPage(request)) {
    // The address's options (?level=3) do not make another page: the cached one serves them all.
    event.respondWith(fetch(request).then(function (response) {
      if (response.ok) {
        var copy = response.clone();
        caches.open(CACHE).then(function (cache) { cache.put('index.html', copy); });
      }
      return response;
    }).catch(function () {
      return caches.match('index.html', { cacheName: CACHE, ignoreSearch: true });
    }));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE, ignoreSearch: true }).then(function (hit) {
    return hit || fetch(request);
  }));
});
