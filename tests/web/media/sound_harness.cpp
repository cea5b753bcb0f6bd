// The page's sound system on its own, for the browser test: the page calls
// it as the game does, with names in the game's form.
#include <emscripten.h>

#include <memory>

#include "toolkit/sound.h"
#include "toolkit/text.h"

namespace {
std::unique_ptr<tk::SoundSystem>& sound() {
    static std::unique_ptr<tk::SoundSystem> system = tk::makeSoundSystem();
    return system;
}
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int harness_play_wave(const char* name) {
    return sound()->playWave(tk::fromUtf8(name), tk::kSoundAsync) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int harness_media_command(const char* command) {
    return int(sound()->sendMediaCommand(tk::fromUtf8(command)));
}
}

int main() {
    sound();
    emscripten_exit_with_live_runtime();
}
