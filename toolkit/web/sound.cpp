// Web Audio through the page's script, toolkit/web/js/sound.js, which the
// build puts before the program. Where the script or Web Audio is missing
// (the tests under node), every call does nothing and the game plays on.
#include <emscripten.h>

#include <memory>

#include "toolkit/web/web_sound_system.h"

namespace {

// clang-format off
EM_JS(void, sky_sound_play_effect, (const float* samples, int frames, int channels, int rate), {
    const sound = Module.sky && Module.sky.sound;
    if (!sound) return;
    const first = samples >> 2;
    sound.playEffect(HEAPF32.subarray(first, first + frames * channels), frames, channels, rate);
});

EM_JS(int, sky_sound_open_tune, (int id, const char* key, const char* bytes, int size), {
    const sound = Module.sky && Module.sky.sound;
    if (!sound) return 1;
    return sound.openTune(id, UTF8ToString(key), HEAPU8.subarray(bytes, bytes + size)) ? 1 : 0;
});

EM_JS(void, sky_sound_play_tune, (int id, int repeat), {
    const sound = Module.sky && Module.sky.sound;
    if (sound) sound.playTune(id, repeat !== 0);
});

EM_JS(void, sky_sound_stop_tune, (int id), {
    const sound = Module.sky && Module.sky.sound;
    if (sound) sound.stopTune(id);
});

EM_JS(void, sky_sound_close_tune, (int id), {
    const sound = Module.sky && Module.sky.sound;
    if (sound) sound.closeTune(id);
});
// clang-format on

class BrowserAudio final : public tk::WebAudio {
  public:
    void playEffect(const tk::PlanarSound& sound) override {
        sky_sound_play_effect(sound.samples.data(), sound.frames, sound.channels, sound.rate);
    }
    bool openTune(int id, const std::string& key, const std::vector<char>& bytes) override {
        return sky_sound_open_tune(id, key.c_str(), bytes.data(), int(bytes.size())) != 0;
    }
    void playTune(int id, bool repeat) override { sky_sound_play_tune(id, repeat ? 1 : 0); }
    void stopTune(int id) override { sky_sound_stop_tune(id); }
    void closeTune(int id) override { sky_sound_close_tune(id); }
};

}  // namespace

namespace tk {

std::unique_ptr<WebAudio> makeBrowserAudio() { return std::make_unique<BrowserAudio>(); }

std::unique_ptr<SoundSystem> makeSoundSystem() {
    return std::make_unique<WebSoundSystem>(makeBrowserAudio());
}

}  // namespace tk
