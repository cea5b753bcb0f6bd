// Put into every page before its own scripts: records which windows the page
// shows, in order, and gives the tests ways to find the forms and look at
// their canvases. Form coordinates are the form's client pixels as designed.
window.__e2e = (function () {
  'use strict';
  const shown = [];  // {caption, width, height, at} for each window as it appears
  const seen = new WeakSet();

  function note(div) {
    if (div.hidden || seen.has(div)) return;
    seen.add(div);
    const c = div.querySelector('canvas');
    shown.push({ caption: div.dataset.caption || '', width: c ? c.width : 0,
                 height: c ? c.height : 0, at: performance.now() });
  }
  function watch() {
    const desktop = document.getElementById('sky-desktop');
    if (!desktop) return false;
    new MutationObserver((changes) => {
      changes.forEach((m) => {
        const t = m.target;
        if (t.classList && t.classList.contains('sky-window')) note(t);
        m.addedNodes.forEach((n) => { if (n.classList && n.classList.contains('sky-window')) note(n); });
      });
    }).observe(desktop, { subtree: true, childList: true, attributes: true,
                          attributeFilter: ['hidden', 'data-caption'] });
    return true;
  }
  if (!watch()) document.addEventListener('DOMContentLoaded', watch);

  function visibleWindows() {
    return Array.from(document.querySelectorAll('.sky-window')).filter((d) => !d.hidden);
  }
  function windowNamed(test) {
    return visibleWindows().find((d) => test(d.dataset.caption || '')) || null;
  }
  // The window whose caption is exactly caption, or begins with prefix.
  function win(caption) {
    return windowNamed((c) => c === caption);
  }
  // A form point in page (CSS) coordinates, through the canvas as shown.
  function pagePoint(div, formWidth, x, y) {
    const r = div.querySelector('canvas').getBoundingClientRect();
    const s = r.width / formWidth;
    return [r.left + x * s, r.top + y * s];
  }
  // The canvas pixels of a form rectangle.
  function pixels(div, formWidth, x, y, w, h) {
    const c = div.querySelector('canvas');
    const s = c.width / formWidth;
    return c.getContext('2d').getImageData(Math.round(x * s), Math.round(y * s),
                                           Math.round(w * s), Math.round(h * s));
  }
  function hash(image) {
    let h = 2166136261;
    const d = image.data;
    for (let i = 0; i < d.length; i++) { h ^= d[i]; h = Math.imul(h, 16777619); }
    return (h >>> 0).toString(16);
  }
  // How steep the edges are: the 90th percentile of the luminance steps
  // between neighbouring pixels, over the steps that are edges at all.
  function edgeSteepness(image) {
    const { width, height, data } = image;
    const lum = new Float32Array(width * height);
    for (let i = 0; i < width * height; i++) {
      lum[i] = 0.299 * data[4 * i] + 0.587 * data[4 * i + 1] + 0.114 * data[4 * i + 2];
    }
    const steps = [];
    for (let y = 0; y + 1 < height; y++) {
      for (let x = 0; x + 1 < width; x++) {
        const i = y * width + x;
        const d = Math.max(Math.abs(lum[i] - lum[i + 1]), Math.abs(lum[i] - lum[i + width]));
        if (d > 16) steps.push(d);
      }
    }
    if (!steps.length) return 0;
    steps.sort((a, b) => a - b);
    return steps[Math.floor(steps.length * 0.9)];
  }
  // The same form rectangle as the browser would show it scaled up by factor.
  function upscaled(image, factor) {
    const from = new OffscreenCanvas(image.width, image.height);
    from.getContext('2d').putImageData(image, 0, 0);
    const to = new OffscreenCanvas(image.width * factor, image.height * factor);
    const ctx = to.getContext('2d');
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(from, 0, 0, to.width, to.height);
    return ctx.getImageData(0, 0, to.width, to.height);
  }
  function rect(el) {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  }

  return {
    shown: shown,
    win: win,
    windowNamed: windowNamed,
    visibleCaptions: () => visibleWindows().map((d) => d.dataset.caption || ''),
    pagePoint: pagePoint,
    regionHash: (div, formWidth, x, y, w, h) => hash(pixels(div, formWidth, x, y, w, h)),
    steepness: (div, formWidth, x, y, w, h, factor) => {
      const image = pixels(div, formWidth, x, y, w, h);
      return edgeSteepness(factor > 1 ? upscaled(image, factor) : image);
    },
    rect: rect,
  };
})();
