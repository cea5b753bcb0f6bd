#!/usr/bin/python3
"""The page's sound in headless Chromium: the game's calls through the real
sound system (sound_harness.cpp) and Web Audio, before and after the user's
first gesture, and in a browser without Web Audio.

Usage: test_web_sound.py --page-dir DIR
DIR holds the built harness: sound_harness.html, .js, .wasm, .data and
sound_observer.js; its /app holds jump.wav, applous.WAV, bg.mp3, bad.wav and
noise.mp3 (bytes no decoder takes).
"""

import argparse
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import media_browser  # noqa: E402

PAGE_DIR = None

OK, UNKNOWN_COMMAND, ALIAS_IN_USE, ALIAS_NOT_OPEN, CANNOT_OPEN_FILE = range(5)
OPEN_TUNE = r'open "\app\bg.mp3" alias mp wait'
OPEN_NOISE = r'open "\app\noise.mp3" alias mp wait'
# The default beep (toolkit/wave_file.cpp): 0.15 s of mono at 48 kHz.
BEEP = {"rate": 48000, "channels": 1, "frames": 7200}
# The shipped effects: 48 kHz stereo; applous.WAV is 2.8 s long, jump.wav 0.42 s.
APPLAUSE_FRAMES = 134400
JUMP_FRAMES = 20160
# The tune lasts 32 s and its sound begins at once; an MP3 decoder that kept the
# encoder's delay and padding would add silence of more than 1000 samples (20 ms)
# at each loop.
TUNE_SECONDS = 32
MOST_SECONDS_OFF = 0.001
SILENT = 1e-4

# Samples of what the page plays, taken from the sound system's output.
LISTEN = """new Promise((done) => {
  const output = Module.sky.sound.output();
  const analyser = output.context.createAnalyser();
  analyser.fftSize = 2048;
  output.connect(analyser);
  const samples = new Float32Array(analyser.fftSize);
  let tries = 0;
  (function look() {
    analyser.getFloatTimeDomainData(samples);
    const peak = samples.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
    if (peak > %(silent)s || ++tries > 200) { output.disconnect(analyser); done(peak); return; }
    setTimeout(look, 25);
  })();
})""" % {"silent": SILENT}

# The looping tune's silence before its sound begins, and its length, in seconds.
TUNE_EDGES = """(() => {
  const buffer = started.find((r) => r.node.loop).node.buffer;
  const data = buffer.getChannelData(0);
  let first = 0;
  while (first < data.length && Math.abs(data[first]) <= %(silent)s) ++first;
  return [first / buffer.sampleRate, buffer.duration];
})()""" % {"silent": SILENT}


class Page:
    def __init__(self, browser, server, query=""):
        self.browser = browser
        browser.open(server.url("sound_harness.html" + query))
        browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true",
                         "the harness to start")

    def play(self, name):
        return self.browser.eval(
            f"Module.ccall('harness_play_wave', 'number', ['string'], [{json.dumps(name)}])")

    def command(self, command):
        return self.browser.eval(
            f"Module.ccall('harness_media_command', 'number', ['string'], "
            f"[{json.dumps(command)}])")

    def status(self):
        return self.browser.eval("Module.sky.sound.status()")

    def started(self):
        return self.browser.eval("startedRecords()")


class PageSound(unittest.TestCase):
    def setUp(self):
        folder = self.enterContext(media_browser.scratch_folder())
        self.browser = media_browser.Browser(folder)
        self.addCleanup(self.browser.close)
        self.server = media_browser.Server(PAGE_DIR)
        self.addCleanup(self.server.stop)

    def assertNoPageErrors(self):
        self.assertEqual(self.browser.exceptions(), [])

    def test_nothing_sounds_before_the_first_gesture_and_the_tune_due_starts_with_it(self):
        page = Page(self.browser, self.server)
        # An effect due before it is not heard at all, and the call still tells
        # whether the file could play.
        self.assertEqual(page.play(r"\app\jump.wav"), 1)
        self.assertEqual(page.command(OPEN_TUNE), OK)
        self.assertEqual(page.command("play mp repeat"), OK)
        self.assertEqual(page.started(), [])
        self.assertNotEqual(page.status()["context"], "running")

        self.browser.tap()
        self.browser.wait_for("Module.sky.sound.status().playing.length === 1",
                              "the tune to start after the tap")
        tune = page.started()[0]
        self.assertTrue(tune["loop"])
        self.assertFalse(tune["stopped"])
        self.assertEqual(tune["channels"], 2)
        self.assertEqual(tune["rate"], tune["contextRate"])
        self.assertGreater(self.browser.eval(LISTEN), SILENT, "nothing comes out")

        # Decoded without the encoder's delay and padding: the loop has no gap.
        lead_in, seconds = self.browser.eval(TUNE_EDGES)
        self.assertLess(lead_in, MOST_SECONDS_OFF)
        self.assertAlmostEqual(seconds, TUNE_SECONDS, delta=MOST_SECONDS_OFF)
        self.assertNoPageErrors()

    def test_a_new_effect_cuts_off_the_one_playing_and_a_bad_file_beeps(self):
        page = Page(self.browser, self.server)
        self.browser.tap()
        self.browser.wait_for("Module.sky.sound.status().context === 'running'",
                              "the sound to be allowed")
        self.assertEqual(page.play(r"\app\applous.WAV"), 1)
        # The game's names may hold a doubled separator.
        self.assertEqual(page.play(r"\app\\jump.wav"), 1)
        self.assertEqual(page.play(r"\app\bad.wav"), 0)
        self.assertEqual(page.play(r"\app\missing.wav"), 0)
        started = page.started()
        self.assertEqual([(s["frames"], s["stopped"]) for s in started],
                         [(APPLAUSE_FRAMES, True), (JUMP_FRAMES, True),
                          (BEEP["frames"], True), (BEEP["frames"], False)])
        self.assertEqual({k: started[-1][k] for k in BEEP}, BEEP)
        self.assertEqual({k: started[0][k] for k in ("rate", "channels")},
                         {"rate": 48000, "channels": 2})
        self.assertTrue(page.status()["effect"])
        self.assertNoPageErrors()

    def test_the_tune_stops_closes_and_starts_again_at_once_from_its_kept_decoding(self):
        page = Page(self.browser, self.server)
        self.browser.tap()
        self.assertEqual(page.command(OPEN_TUNE), OK)
        self.assertEqual(page.command(OPEN_TUNE), ALIAS_IN_USE)
        self.assertEqual(page.command("play mp repeat"), OK)
        self.browser.wait_for("Module.sky.sound.status().playing.length === 1",
                              "the tune to start")
        # Playing still: a second play goes on with the same sound.
        self.assertEqual(page.command("play mp repeat"), OK)
        self.assertEqual(len(page.started()), 1)
        self.assertEqual(page.command("stop mp "), OK)
        self.assertEqual(page.status()["playing"], [])
        self.assertTrue(page.started()[0]["stopped"])
        self.assertEqual(page.command("close mp "), OK)
        self.assertEqual(page.command("close mp "), ALIAS_NOT_OPEN)
        self.assertEqual(page.status()["tunes"], 0)

        # As at each new round: open and play, and it plays within the call.
        self.assertEqual(page.command(OPEN_TUNE), OK)
        self.assertEqual(page.command("play mp repeat"), OK)
        self.assertEqual(page.status()["playing"], [{"id": 2, "loop": True}])
        self.assertEqual(page.command("seek mp to start"), UNKNOWN_COMMAND)
        self.assertNoPageErrors()

    def test_bytes_no_decoder_takes_are_silence_then_refused(self):
        page = Page(self.browser, self.server)
        self.browser.tap()
        self.assertEqual(page.command(OPEN_NOISE), OK)
        self.assertEqual(page.command("play mp repeat"), OK)
        # Once the browser has failed to decode them, opening them again fails.
        self.assertEqual(page.command("close mp"), OK)
        self.browser.wait_for(
            "(() => { const command = (c) => Module.ccall('harness_media_command', 'number', "
            "['string'], [c]); const status = command(%s); if (status === %d) command('close mp'); "
            "return status === %d; })()" % (json.dumps(OPEN_NOISE), OK, CANNOT_OPEN_FILE),
            "the noise to be known undecodable")
        self.assertEqual(page.started(), [])
        self.assertEqual(page.command(r'open "\app\none.mp3" alias mp'), CANNOT_OPEN_FILE)
        self.assertNoPageErrors()

    def test_without_web_audio_every_call_returns_and_nothing_fails(self):
        page = Page(self.browser, self.server, "?noaudio")
        self.browser.tap()
        self.assertEqual(page.play(r"\app\jump.wav"), 1)
        self.assertEqual(page.play(r"\app\bad.wav"), 0)
        self.assertEqual(page.command(OPEN_TUNE), OK)
        self.assertEqual(page.command("play mp repeat"), OK)
        self.assertEqual(page.command("stop mp"), OK)
        self.assertEqual(page.command("close mp"), OK)
        self.assertEqual(page.status()["context"], "none")
        self.assertNoPageErrors()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-dir", required=True)
    args, rest = parser.parse_known_args()
    PAGE_DIR = args.page_dir
    unittest.main(argv=[sys.argv[0], *rest])
