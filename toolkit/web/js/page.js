// The page's half of the web backend: the forms' elements, the input they
// take, and the queue through which the program reads it. The program pulls
// events from the queue on its own stack (see native.h), so nothing here
// calls into it; it only posts and wakes it.
Module.sky = Module.sky || {};
(function (sky) {
  'use strict';

  // A long press of a finger or pen is the right press a board lacks.
  const LONG_PRESS_MS = 600;
  const LONG_PRESS_SLOP_CSS = 10;
  // Two presses this close in time and place are a double click.
  const DOUBLE_CLICK_MS = 500;
  const DOUBLE_CLICK_SLOP = 4;
  const LEFT = 1, RIGHT = 2;

  // --- The queue ---
  const queue = [];
  let wake = null;
  sky.post = function (event) {
    queue.push(event);
    if (wake) { const w = wake; wake = null; w(); }
  };
  sky.take = function () { return queue.length ? queue.shift() : null; };
  // The next event for the program: its kind's code (0 for none), its
  // numbers written at fields (see application.cpp), its text kept aside.
  const kinds = ['', 'down', 'up', 'dblclick', 'move', 'key', 'drop', 'geometry', 'timer',
                 'click', 'paste', 'dialog'];
  const keys = ['Other', 'Enter', 'Space', 'PageDown', 'PageUp', 'Left', 'Right', 'Escape',
                'F11', 'CtrlO', 'CtrlE'];
  sky.takeEvent = function (fields) {
    const e = sky.take();
    if (!e) return 0;
    sky.eventText = e.text || '';
    if (e.type === 'timer') sky.tickTaken(e.id);
    const at = fields >> 2;
    HEAP32[at] = e.win || e.ctl || e.id || 0;
    HEAP32[at + 1] = e.button || e.value || 0;
    HEAP32[at + 2] = e.x || 0;
    HEAP32[at + 3] = e.y || 0;
    HEAP32[at + 4] = e.shift || 0;
    HEAP32[at + 5] = Math.max(0, keys.indexOf(e.key || ''));
    return Math.max(0, kinds.indexOf(e.type));
  };
  // Resolves when an event is queued, or after ms milliseconds (ms >= 0).
  sky.wait = function (ms) {
    if (queue.length) return Promise.resolve();
    return new Promise((resolve) => {
      wake = resolve;
      if (ms >= 0) setTimeout(() => { if (wake === resolve) { wake = null; resolve(); } }, ms);
    });
  };
  // One turn of the browser's own loop: input, timers and painting get their go.
  const channel = new MessageChannel();
  let turnWaiters = [];
  channel.port1.onmessage = () => { const w = turnWaiters; turnWaiters = []; w.forEach((r) => r()); };
  Module.preRun = (Module.preRun || []).concat([() => { sky.preRunAt = performance.now(); }]);
  sky.turn = function () {
    return new Promise((resolve) => { turnWaiters.push(resolve); channel.port2.postMessage(0); });
  };

  // --- Timers: a tick still waiting in the queue is not queued twice ---
  const timers = new Map();
  const ticking = new Set();
  sky.startTimer = function (id, ms) {
    sky.stopTimer(id);
    timers.set(id, setInterval(() => {
      if (ticking.has(id)) return;
      ticking.add(id);
      sky.post({ type: 'timer', id: id });
    }, ms));
  };
  sky.stopTimer = function (id) {
    if (timers.has(id)) clearInterval(timers.get(id));
    timers.delete(id);
    ticking.delete(id);
  };
  sky.tickTaken = function (id) { ticking.delete(id); };

  // --- The page as the screen ---
  sky.dpr = function () { return window.devicePixelRatio || 1; };
  sky.pageWidth = function () { return document.documentElement.clientWidth || window.innerWidth; };
  sky.pageHeight = function () { return document.documentElement.clientHeight || window.innerHeight; };
  function desktop() { return document.getElementById('sky-desktop') || document.body; }
  let lastDpr = sky.dpr();
  function pageChanged() { lastDpr = sky.dpr(); sky.post({ type: 'geometry' }); }
  window.addEventListener('resize', pageChanged);
  function watchDpr() {
    // A zoom or a move to another screen changes the ratio without a resize.
    const m = window.matchMedia('(resolution: ' + lastDpr + 'dppx)');
    m.addEventListener('change', () => { pageChanged(); watchDpr(); }, { once: true });
  }
  watchDpr();

  // The sounds' package (sounds.js, sounds.data) is fetched once the
  // program runs, so the logo does not wait for it.
  Module.postRun = (Module.postRun || []).concat([() => {
    const script = document.createElement('script');
    script.src = 'sounds.js';
    document.body.appendChild(script);
  }]);

  // --- Windows ---
  const windows = new Map();
  let topZ = 10;
  sky.modalOpen = false;

  function frontWindow() {
    let front = null;
    windows.forEach((w) => { if (!w.div.hidden && (!front || w.z > front.z)) front = w; });
    return front;
  }
  function updateTitle() {
    const front = frontWindow();
    if (front && front.caption) document.title = front.caption;
  }

  function toOutput(w, e) {
    const r = w.canvas.getBoundingClientRect();
    const sx = r.width ? w.canvas.width / r.width : 1;
    const sy = r.height ? w.canvas.height / r.height : 1;
    return { x: Math.floor((e.clientX - r.left) * sx), y: Math.floor((e.clientY - r.top) * sy) };
  }
  function shiftOf(e) { return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0); }

  function keyOf(e) {
    if (e.ctrlKey && !e.altKey && !e.metaKey) {
      const k = e.key.toLowerCase();
      if (k === 'o') return 'CtrlO';
      if (k === 'e') return 'CtrlE';
      return null;
    }
    switch (e.key) {
      case 'Enter': return 'Enter';
      case ' ': return 'Space';
      case 'PageDown': return 'PageDown';
      case 'PageUp': return 'PageUp';
      case 'ArrowLeft': return 'Left';
      case 'ArrowRight': return 'Right';
      case 'Escape': return 'Escape';
      case 'F11': return 'F11';
      default: return null;
    }
  }
  // Keys a text box or a button keeps for itself; the others reach the form.
  const ownKeys = { INPUT: ['Space', 'Left', 'Right'], BUTTON: ['Space', 'Enter'] };

  function attachInput(w) {
    const c = w.canvas;
    let press = null;  // the finger's press under way
    let last = null;   // the last press, for double clicks
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    c.addEventListener('pointerdown', (e) => {
      if (sky.modalOpen) return;
      e.preventDefault();
      c.focus({ preventScroll: true });
      const p = toOutput(w, e);
      const button = e.button === 2 ? RIGHT : e.button === 1 ? 4 : LEFT;
      // A left press (a finger's too) and a pen's, whose long press is the
      // right press, follow the pointer to its release; a mouse's right
      // press opens an editor or a menu, which must get the pointer.
      if (button === LEFT || e.pointerType === 'pen') c.setPointerCapture(e.pointerId);
      const now = performance.now();
      const double = last && last.button === button && now - last.time < DOUBLE_CLICK_MS &&
        Math.abs(last.x - p.x) <= DOUBLE_CLICK_SLOP * sky.dpr() &&
        Math.abs(last.y - p.y) <= DOUBLE_CLICK_SLOP * sky.dpr();
      last = double ? null : { button: button, time: now, x: p.x, y: p.y };
      if (double) {
        sky.post({ type: 'dblclick', win: w.id });
      } else {
        sky.post({ type: 'down', win: w.id, button: button, x: p.x, y: p.y, shift: shiftOf(e) });
      }
      if (e.pointerType !== 'mouse' && button === LEFT) {
        press = { id: e.pointerId, cx: e.clientX, cy: e.clientY, long: false };
        press.timer = setTimeout(() => {
          press.long = true;
          last = null;
          // The left press ends nowhere, so it clicks nothing; the right
          // press opens what a right click opens.
          sky.post({ type: 'up', win: w.id, button: LEFT, x: -1, y: -1 });
          sky.post({ type: 'down', win: w.id, button: RIGHT, x: p.x, y: p.y, shift: 0 });
          sky.post({ type: 'up', win: w.id, button: RIGHT, x: p.x, y: p.y });
        }, LONG_PRESS_MS);
      }
    });
    c.addEventListener('pointermove', (e) => {
      if (press && press.id === e.pointerId &&
          Math.hypot(e.clientX - press.cx, e.clientY - press.cy) > LONG_PRESS_SLOP_CSS) {
        clearTimeout(press.timer);
      }
      if (e.pointerType === 'mouse') {
        const p = toOutput(w, e);
        w.pointer = p;
        sky.post({ type: 'move', win: w.id, x: p.x, y: p.y });
      }
    });
    const end = (e) => {
      const button = e.button === 2 ? RIGHT : e.button === 1 ? 4 : LEFT;
      if (press && press.id === e.pointerId) {
        clearTimeout(press.timer);
        const wasLong = press.long;
        press = null;
        if (wasLong) return;
      }
      const p = e.type === 'pointercancel' ? { x: -1, y: -1 } : toOutput(w, e);
      sky.post({ type: 'up', win: w.id, button: button, x: p.x, y: p.y });
    };
    c.addEventListener('pointerup', end);
    c.addEventListener('pointercancel', end);

    w.div.addEventListener('keydown', (e) => {
      if (sky.modalOpen) return;
      const key = keyOf(e);
      if (!key) return;
      const own = ownKeys[e.target.tagName];
      if (own && own.indexOf(key) >= 0) return;
      e.preventDefault();
      if (e.repeat) return;  // a held key is one press
      sky.post({ type: 'key', win: w.id, key: key });
    });

    w.div.addEventListener('dragover', (e) => {
      if (w.acceptsDrops) { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; }
    });
    w.div.addEventListener('drop', (e) => {
      if (!w.acceptsDrops) return;
      e.preventDefault();
      const files = Array.from(e.dataTransfer.files || []);
      Promise.all(files.map((f) => f.arrayBuffer().then((b) => sky.putFile('/dropped', f.name, b))))
        .then((paths) => { if (paths.length) sky.post({ type: 'drop', win: w.id, text: paths.join('\n') }); });
    });
  }

  // Writes bytes into the program's files under folder: the path written.
  sky.putFile = function (folder, name, bytes) {
    try { FS.mkdirTree(folder); } catch (e) { /* there already */ }
    const safe = String(name).replace(/[\/\\\0]/g, '_') || 'file';
    const path = folder + '/' + safe;
    FS.writeFile(path, new Uint8Array(bytes));
    return path;
  };

  sky.createWindow = function (id) {
    if (!sky.firstWindowAt) sky.firstWindowAt = performance.now();
    const div = document.createElement('div');
    div.className = 'sky-window';
    div.hidden = true;
    const canvas = document.createElement('canvas');
    canvas.className = 'sky-canvas';
    canvas.tabIndex = -1;
    div.appendChild(canvas);
    desktop().appendChild(div);
    // Opaque: the program draws every pixel of a window, and the browser
    // composites an opaque canvas for less.
    const w = { id: id, div: div, canvas: canvas, ctx: canvas.getContext('2d', { alpha: false }), caption: '',
                z: 0, acceptsDrops: false, controls: new Map() };
    windows.set(id, w);
    attachInput(w);
  };
  sky.destroyWindow = function (id) {
    const w = windows.get(id);
    if (!w) return;
    w.div.remove();
    windows.delete(id);
    updateTitle();
  };
  sky.setCaption = function (id, caption) {
    const w = windows.get(id);
    w.caption = caption;
    w.div.dataset.caption = caption;
    updateTitle();
  };
  sky.setAcceptsDrops = function (id, on) { windows.get(id).acceptsDrops = on; };
  // The canvas has the window's output pixels and shows them at CSS size.
  sky.setSize = function (id, width, height) {
    const w = windows.get(id);
    if (w.canvas.width !== width) w.canvas.width = width;
    if (w.canvas.height !== height) w.canvas.height = height;
    const dpr = sky.dpr();
    w.div.style.width = w.canvas.style.width = (width / dpr) + 'px';
    w.div.style.height = w.canvas.style.height = (height / dpr) + 'px';
    sky.centre(id);
  };
  sky.centre = function (id) {
    const w = windows.get(id);
    const dpr = sky.dpr();
    w.div.style.left = Math.round((sky.pageWidth() - w.canvas.width / dpr) / 2) + 'px';
    w.div.style.top = Math.max(0, Math.round((sky.pageHeight() - w.canvas.height / dpr) / 2)) + 'px';
  };
  sky.clientGeometry = function (id) {
    const w = windows.get(id);
    const r = w.canvas.getBoundingClientRect();
    const dpr = sky.dpr();
    return [Math.round(r.left * dpr), Math.round(r.top * dpr), w.canvas.width, w.canvas.height];
  };
  sky.show = function (id, on) {
    const w = windows.get(id);
    w.div.hidden = !on;
    if (on) sky.raise(id); else updateTitle();
  };
  sky.raise = function (id) {
    const w = windows.get(id);
    w.z = ++topZ;
    w.div.style.zIndex = String(w.z);
    updateTitle();
  };
  sky.setEnabled = function (id, on) { windows.get(id).div.inert = !on; };
  sky.focusWindow = function (id) { windows.get(id).canvas.focus({ preventScroll: true }); };
  // The page goes full screen for a window; leaving it by the browser's own
  // means (its Esc) tells that window as its Esc would.
  let fullScreenFor = 0;
  sky.setFullScreen = function (id, on) {
    const root = document.documentElement;
    fullScreenFor = on ? id : 0;
    try {
      if (on && !document.fullscreenElement && root.requestFullscreen) root.requestFullscreen().catch(() => {});
      if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
    } catch (e) { /* the browser said no: the page stays as it is */ }
  };
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && fullScreenFor && windows.has(fullScreenFor)) {
      sky.post({ type: 'key', win: fullScreenFor, key: 'Escape' });
      fullScreenFor = 0;
    }
  });
  sky.setCursor = function (id, hand) { windows.get(id).canvas.style.cursor = hand ? 'pointer' : 'default'; };
  // Puts the part (x, y, width, height) of an RGBA buffer of the canvas's size on it.
  sky.present = function (id, pointer, width, height, x, y, pw, ph) {
    const w = windows.get(id);
    if (w.canvas.width !== width || w.canvas.height !== height) return;
    // When the first picture reached the screen, for the start-up benchmark.
    if (!sky.firstPresent) sky.firstPresent = performance.now();
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
    w.ctx.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, pw, ph);
  };

  // --- Fonts: the program's own files draw the page's boxes and buttons too ---
  const systemKorean = '"Noto Sans CJK KR", "NanumGothic", "Malgun Gothic", "Apple SD Gothic Neo", sans-serif';
  const pageFamilies = [];
  sky.fontFallback = systemKorean;
  // The files are handed to the browser once the page is idle: reading a
  // font is slow, and the first text box comes long after the logo.
  sky.registerFont = function (path, families) {
    if (typeof FontFace === 'undefined') return;
    families.forEach((family) => pageFamilies.push(family));
    sky.fontFallback = pageFamilies.map((f) => '"' + f.replace(/"/g, '') + '"')
      .concat([systemKorean]).join(', ');
    const load = () => {
      let bytes;
      try { bytes = FS.readFile(path); } catch (e) { return; }
      families.forEach((family) => {
        const face = new FontFace(family, bytes.slice().buffer);
        face.load().then(() => document.fonts.add(face),
          () => { /* a file the browser refuses: the system's fonts stand in */ });
      });
    };
    if (typeof requestIdleCallback === 'function') requestIdleCallback(load, { timeout: 5000 });
    else setTimeout(load, 1000);
  };

  // --- Native controls: real elements over the canvas ---
  sky.createControl = function (winId, id, kind, caption) {
    const w = windows.get(winId);
    const el = document.createElement(kind === 'button' ? 'button' : 'input');
    if (kind === 'button') {
      el.type = 'button';
      el.className = 'sky-button';
      el.textContent = caption;
      el.addEventListener('click', () => { if (!sky.modalOpen) sky.post({ type: 'click', ctl: id }); });
    } else {
      el.type = 'text';
      el.className = 'sky-textbox';
      el.autocomplete = 'off';
      el.spellcheck = false;
      el.addEventListener('paste', (e) => {
        const text = (e.clipboardData || window.clipboardData).getData('text');
        e.preventDefault();
        sky.post({ type: 'paste', ctl: id, text: text });
      });
    }
    el.dataset.control = String(id);
    w.div.appendChild(el);
    w.controls.set(id, el);
    sky.controls = sky.controls || new Map();
    sky.controls.set(id, { el: el, win: w });
  };
  sky.destroyControl = function (id) {
    const c = sky.controls.get(id);
    if (!c) return;
    c.el.remove();
    c.win.controls.delete(id);
    sky.controls.delete(id);
  };
  function el(id) { return sky.controls.get(id).el; }
  sky.placeControl = function (id, x, y, width, height) {
    const e = el(id), dpr = sky.dpr();
    e.style.left = (x / dpr) + 'px';
    e.style.top = (y / dpr) + 'px';
    e.style.width = (width / dpr) + 'px';
    e.style.height = (height / dpr) + 'px';
  };
  sky.showControl = function (id, on) { el(id).hidden = !on; };
  sky.setControlFont = function (id, face, pixels, bold) {
    const e = el(id);
    e.style.fontFamily = '"' + face.replace(/"/g, '') + '", ' + (sky.fontFallback || 'sans-serif');
    e.style.fontSize = (pixels / sky.dpr()) + 'px';
    e.style.fontWeight = bold ? 'bold' : 'normal';
  };
  sky.focusControl = function (id) { el(id).focus({ preventScroll: true }); };
  sky.controlHasFocus = function (id) { return document.activeElement === el(id); };
  sky.text = function (id) { return el(id).value; };
  sky.setText = function (id, text) { el(id).value = text; };
  sky.setCaptionOf = function (id, text) { el(id).textContent = text; };
  sky.setBorder = function (id, thin, sunken) {
    const e = el(id);
    e.classList.toggle('sky-thin', !!thin);
    e.classList.toggle('sky-sunken', !!sunken);
  };
  // A paste the program did not take goes in as the browser would have put it.
  sky.insertText = function (id, text) {
    const e = el(id);
    const start = e.selectionStart === null ? e.value.length : e.selectionStart;
    const end = e.selectionEnd === null ? start : e.selectionEnd;
    e.setRangeText(text, start, end, 'end');
    e.dispatchEvent(new Event('input', { bubbles: true }));
  };
  sky.setTabOrder = function (ids) {
    ids.forEach((id, i) => { el(id).tabIndex = i + 1; });
  };

  // --- Dialogs: HTML over the page, words as text, never as markup ---
  function modal(build) {
    sky.modalOpen = true;
    const back = document.createElement('div');
    back.className = 'sky-modal';
    const box = document.createElement('div');
    box.className = 'sky-dialog';
    back.appendChild(box);
    desktop().appendChild(back);
    const close = () => { back.remove(); sky.modalOpen = document.querySelector('.sky-modal') !== null; };
    build(box, close, back);
    return back;
  }
  // A message box; closed() runs when OK is pressed.
  sky.showNotice = function (title, text, closed) {
    modal((box, close) => {
      box.setAttribute('role', 'alertdialog');
      const h = document.createElement('div');
      h.className = 'sky-dialog-title';
      h.textContent = title;
      const p = document.createElement('div');
      p.className = 'sky-dialog-text';
      p.textContent = text;
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.className = 'sky-dialog-ok';
      ok.textContent = '확인';
      ok.addEventListener('click', () => { close(); if (closed) closed(); });
      box.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' || e.key === 'Escape') { e.preventDefault(); ok.click(); }
      });
      box.append(h, p, ok);
      setTimeout(() => ok.focus(), 0);
    });
  };
  sky.showMessage = function (token, title, text) {
    sky.showNotice(title, text, () => sky.post({ type: 'dialog', id: token, value: 0 }));
  };
  // A popup menu at the pointer of window winId; items: [{caption, shortcut, enabled, checked}].
  sky.showMenu = function (token, winId, items) {
    const w = windows.get(winId);
    const at = (w && w.lastPress) || null;
    modal((box, close, back) => {
      box.className = 'sky-menu';
      box.setAttribute('role', 'menu');
      const done = (value) => { close(); sky.post({ type: 'dialog', id: token, value: value }); };
      items.forEach((item, i) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.className = 'sky-menu-item';
        b.setAttribute('role', 'menuitem');
        b.disabled = !item.enabled;
        const label = document.createElement('span');
        label.textContent = (item.checked ? '✓ ' : '') + item.caption;
        const key = document.createElement('span');
        key.className = 'sky-menu-key';
        key.textContent = item.shortcut || '';
        b.append(label, key);
        b.addEventListener('click', () => done(i));
        box.appendChild(b);
      });
      back.addEventListener('pointerdown', (e) => { if (e.target === back) { e.preventDefault(); done(-1); } });
      box.addEventListener('keydown', (e) => { if (e.key === 'Escape') { e.preventDefault(); done(-1); } });
      const x = at ? at.cx : sky.pageWidth() / 2, y = at ? at.cy : sky.pageHeight() / 2;
      box.style.left = Math.min(x, sky.pageWidth() - 240) + 'px';
      box.style.top = Math.min(y, Math.max(0, sky.pageHeight() - 40 * items.length)) + 'px';
      setTimeout(() => { const first = box.querySelector('button:not([disabled])'); if (first) first.focus(); }, 0);
    });
  };
  // The browser's file chooser; the chosen file is copied into the program's files.
  sky.chooseFile = function (token, accept) {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    let answered = false;
    const answer = (path) => {
      if (answered) return;
      answered = true;
      sky.post({ type: 'dialog', id: token, value: path ? 1 : -1, text: path || '' });
    };
    input.addEventListener('change', () => {
      const f = input.files && input.files[0];
      if (!f) return answer(null);
      f.arrayBuffer().then((b) => answer(sky.putFile('/opened', f.name, b)), () => answer(null));
    });
    input.addEventListener('cancel', () => answer(null));
    input.click();
  };
  // Hands a file the program wrote to the browser as a download.
  sky.download = function (path, name, type) {
    const bytes = FS.readFile(path);
    const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  };

  // A press on a disabled window or on the bands around the windows lands on
  // the desktop: it leaves the focus where it is, in the window in front, as
  // a press on a disabled window does on a desktop.
  document.addEventListener('mousedown', (e) => {
    if (e.target.id === 'sky-desktop') e.preventDefault();
  }, true);

  // The program has ended (END): a tab cannot close itself, so it says so
  // and offers to start again.
  sky.ended = function () {
    windows.forEach((w) => { w.div.hidden = true; });
    const end = document.createElement('div');
    end.className = 'sky-ended';
    const text = document.createElement('div');
    text.textContent = '새싹 점프를 마쳤습니다.';
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = '다시 시작';
    again.addEventListener('click', () => location.reload());
    end.append(text, again);
    desktop().appendChild(end);
    again.focus();
  };

  // Remember where a press was, for a menu opened by it.
  document.addEventListener('pointerdown', (e) => {
    windows.forEach((w) => { if (w.div.contains(e.target)) w.lastPress = { cx: e.clientX, cy: e.clientY }; });
  }, true);
})(Module.sky);
