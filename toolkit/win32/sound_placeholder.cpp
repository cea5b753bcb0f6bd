// A silent sound system, until the Windows sound backend is linked in: every
// effect and media command succeeds without a sound.
#include "toolkit/sound.h"

namespace tk {

namespace {

class SilentSound : public SoundSystem {
  public:
    bool playWave(const std::u16string&, unsigned) override { return false; }
    MediaStatus sendMediaCommand(const std::u16string&) override { return MediaStatus::Ok; }
};

}  // namespace

std::unique_ptr<SoundSystem> makeSoundSystem() { return std::make_unique<SilentSound>(); }

}  // namespace tk
