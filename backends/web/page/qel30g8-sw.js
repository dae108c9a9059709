// The page's service worker: keeps the page's files, so that once loaded it installs and runs with
// the server gone. The network comes first, so a page served anew is always the newest; the kept
// copy answers only when the server cannot.
'use strict';

const kStore = 'qel30g8-page';
const kFiles = ['./', 'index.html', 'qel_page_tables.js', 'sharp_scaler.js', 'qel_page.js',
                'qel30g8.js', 'qel30g8.wasm', 'audio_tap.js', 'qel30g8.webmanifest',
                'qel30g8-icon-192.png', 'qel30g8-icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kStore).then((store) => store.addAll(kFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const store = await caches.open(kStore);
    try {
      const response = await fetch(request);
      // Kept once whatever the parameters, so the store does not grow with each set of them.
      const url = new URL(request.url);
      url.search = '';
      if (response.ok) await store.put(url.href, response.clone());
      return response;
    } catch (error) {
      // The page's URL parameters are the program's options: the page is the same file.
      const kept = await store.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
