// No sound device: every effect is silent and every tune command succeeds,
// so the game plays on as it does where sound fails.
#include "toolkit/sound.h"

namespace tk {

namespace {

class SilentSoundSystem final : public SoundSystem {
  public:
    bool playWave(const std::u16string&, unsigned) override { return false; }
    MediaStatus sendMediaCommand(const std::u16string&) override { return MediaStatus::Ok; }
};

}  // namespace

std::unique_ptr<SoundSystem> makeSoundSystem() { return std::make_unique<SilentSoundSystem>(); }

}  // namespace tk
