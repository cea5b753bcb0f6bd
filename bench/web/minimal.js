// The reference page of bench/web/web_perf.py: a 681 x 566 buffer put on a
// canvas 20 times a second, the least a page showing the game's field does.
(function () {
  'use strict';
  const width = 681, height = 566;
  const ctx = document.getElementById('c').getContext('2d');
  const pixels = new Uint32Array(width * height);
  const image = new ImageData(new Uint8ClampedArray(pixels.buffer), width, height);
  let frame = 0;
  setInterval(() => {
    frame += 1;
    pixels.fill(0xff000000 | ((frame * 3) & 0xff) << 8);
    ctx.putImageData(image, 0, 0);
  }, 50);
})();
