// Watches, from outside the page's sound code, every buffer the page starts
// and stops. "?noaudio" opens the page as a browser without Web Audio.
window.started = [];
(function () {
  'use strict';
  if (new URLSearchParams(location.search).has('noaudio')) {
    window.AudioContext = undefined;
    window.webkitAudioContext = undefined;
    return;
  }
  const proto = AudioBufferSourceNode.prototype;
  const start = proto.start;
  const stop = proto.stop;
  proto.start = function () {
    this.record = {
      rate: this.buffer.sampleRate,
      contextRate: this.context.sampleRate,
      channels: this.buffer.numberOfChannels,
      frames: this.buffer.length,
      loop: this.loop,
      stopped: false,
    };
    this.record.node = this;
    window.started.push(this.record);
    return start.apply(this, arguments);
  };
  proto.stop = function () {
    if (this.record) this.record.stopped = true;
    return stop.apply(this, arguments);
  };
})();

// The records without their nodes, as the test reads them.
window.startedRecords = function () {
  return window.started.map(function (r) {
    return {rate: r.rate, contextRate: r.contextRate, channels: r.channels, frames: r.frames,
            loop: r.node.loop, stopped: r.stopped};
  });
};
