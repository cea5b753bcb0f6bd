// The game's sounds through Web Audio. Written without destructuring: the minifier of
// this emscripten breaks it. The C++ sound system (toolkit/web/sound.cpp)
// reads the files and keeps the media aliases; this side only plays:
//   playEffect(samples, frames, channels, rate)  planar float samples, cut off by the next
//   openTune(id, key, bytes) -> false when these bytes are known not to decode
//   playTune(id, loop) / stopTune(id) / closeTune(id)
// Browsers let a page make sound only after a tap or a key, so the context is resumed on
// the first one; a tune due before then starts at that moment, an effect due before then
// is not heard at all (late, it would belong to nothing on screen). Without Web Audio,
// or with a tune the browser cannot decode, every call still returns and nothing sounds.
Module.sky = Module.sky || {};
Module.sky.sound = (function () {
  'use strict';
  const scope = typeof window !== 'undefined' ? window : null;
  const AudioContextClass = scope && (scope.AudioContext || scope.webkitAudioContext);
  // Events that count as a user's activation in the browsers the game is for: pointerdown
  // for a mouse, pointerup and touchend for a finger, keydown for a key.
  const UNLOCK_EVENTS = ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'];

  let context = null;
  let output = null;     // every sound goes through it: one place to listen in
  let unlocked = false;  // a user's gesture has resumed the context
  let effect = null;     // the effect playing, cut off by the next
  const tunes = new Map();    // id -> {key, loop, wanted, source}
  const decoded = new Map();  // key -> Promise of an AudioBuffer, or of null when undecodable
  const known = new Map();    // key -> the decoded buffer or null, once settled

  function ensureContext() {
    if (context || !AudioContextClass) return context;
    try {
      context = new AudioContextClass();
      output = context.createGain();
      output.connect(context.destination);
      context.addEventListener('statechange', startWantedTunes);
    } catch (e) {
      context = null;
      output = null;
    }
    return context;
  }

  function canPlay() {
    return context !== null && unlocked;
  }

  function unlock() {
    if (!ensureContext()) return;
    unlocked = true;
    context.resume().then(() => {
      if (context.state !== 'running') return;
      for (const name of UNLOCK_EVENTS) scope.removeEventListener(name, unlock, true);
      startWantedTunes();
    }, () => {});
    startWantedTunes();
  }

  if (scope) {
    // Capture, so that no handler of the page can keep the gesture from us.
    for (const name of UNLOCK_EVENTS) scope.addEventListener(name, unlock, true);
  }

  function stopSource(source) {
    if (!source) return;
    source.onended = null;
    try {
      source.stop();
    } catch (e) {
      // never started or already stopped: nothing to stop
    }
    source.disconnect();
  }

  function startSource(buffer, loop) {
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(output);
    source.start();
    return source;
  }

  function playEffect(samples, frames, channels, rate) {
    stopSource(effect);
    effect = null;
    if (!canPlay() || frames <= 0) return false;
    try {
      const buffer = context.createBuffer(channels, frames, rate);
      for (let c = 0; c < channels; ++c) {
        buffer.copyToChannel(samples.subarray(c * frames, (c + 1) * frames), c);
      }
      const source = startSource(buffer, false);
      source.onended = () => {
        if (effect === source) effect = null;
        source.disconnect();
      };
      effect = source;
      return true;
    } catch (e) {
      return false;  // a rate the browser does not take: silence
    }
  }

  function decode(key, bytes) {
    if (decoded.has(key)) return decoded.get(key);
    // decodeAudioData takes the bytes over, so it gets a copy of its own.
    const copy = bytes.slice().buffer;
    const promise = new Promise((resolve) => {
      try {
        context.decodeAudioData(copy, resolve, () => resolve(null));
      } catch (e) {
        resolve(null);
      }
    }).then((buffer) => {
      known.set(key, buffer);
      return buffer;
    });
    decoded.set(key, promise);
    return promise;
  }

  function startWanted(tune) {
    if (!tune.wanted || tune.source || !canPlay() || context.state !== 'running') return;
    const buffer = known.get(tune.key);
    if (!buffer) return;
    const source = startSource(buffer, tune.loop);
    source.onended = () => {
      // Played to its end without repeat: the next play starts it again.
      if (tune.source === source) {
        tune.source = null;
        tune.wanted = false;
      }
      source.disconnect();
    };
    tune.source = source;
  }

  function startWantedTunes() {
    for (const tune of tunes.values()) startWanted(tune);
  }

  function openTune(id, key, bytes) {
    if (known.has(key) && known.get(key) === null) return false;
    const tune = {key: key, loop: false, wanted: false, source: null};
    tunes.set(id, tune);
    if (ensureContext()) {
      decode(key, bytes).then(() => {
        if (tunes.get(id) === tune) startWanted(tune);
      });
    }
    return true;
  }

  function playTune(id, loop) {
    const tune = tunes.get(id);
    if (!tune) return;
    tune.loop = loop;
    if (tune.source) {
      tune.source.loop = loop;  // still playing: it goes on
      return;
    }
    tune.wanted = true;
    startWanted(tune);
  }

  function stopTune(id) {
    const tune = tunes.get(id);
    if (!tune) return;
    tune.wanted = false;
    stopSource(tune.source);
    tune.source = null;
  }

  function closeTune(id) {
    stopTune(id);
    tunes.delete(id);
  }

  // What plays now, for the page's tests and for anyone looking into the console.
  function status() {
    const playing = [];
    tunes.forEach((tune, id) => {
      if (tune.source) playing.push({id: id, loop: tune.source.loop});
    });
    return {
      context: context ? context.state : 'none',
      unlocked: unlocked,
      effect: effect !== null,
      tunes: tunes.size,
      playing: playing,
    };
  }

  return {
    playEffect: playEffect,
    openTune: openTune,
    playTune: playTune,
    stopTune: stopTune,
    closeTune: closeTune,
    status: status,
    output: () => output,
  };
})();
