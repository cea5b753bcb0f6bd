// Keeps the page's files for offline use (sw.js) where the browser allows
// service workers: a page served over http from another host than this
// machine gets none, and plays on all the same.
'use strict';
if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => { /* online only */ });
  });
}
