#pragma once
// The game's sound calls, played straight into the PulseAudio server: the
// effects from wave files read whole, the tune decoded from its MP3 a little
// ahead of the server. One connection and one thread of the sound library
// serve both, and the user-interface thread never wakes for sound. Without
// a sound server the calls keep their rules and results but play nothing;
// no call ever waits for a sound.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "toolkit/sound.h"

namespace tk {

class PulseSoundSystem : public SoundSystem {
  public:
    // Begins connecting to the sound server at once, in the background.
    PulseSoundSystem();
    ~PulseSoundSystem() override;
    PulseSoundSystem(const PulseSoundSystem&) = delete;
    PulseSoundSystem& operator=(const PulseSoundSystem&) = delete;

    bool playWave(const std::u16string& name, unsigned flags) override;
    MediaStatus sendMediaCommand(const std::u16string& command) override;

    // Whether the sound server is there; waits a moment for the connection
    // the first time.
    bool hasAudioOutput();

  private:
    struct Server;
    struct Playback;
    struct Tune;
    // Writes up to n bytes of whole frames; 0 once the sound has ended.
    using Fill = std::function<std::size_t(char*, std::size_t)>;

    // A stream of 8- or 16-bit integer, or (bitsPerSample 32) float samples,
    // fed from fill; whole when fill has every sample at hand. Needs the lock.
    std::unique_ptr<Playback> startPlayback(int rate, int channels, int bitsPerSample,
                                            const std::string& name, Fill fill, bool whole);
    // Both need the library's lock; stopPlayback takes it itself.
    static void releaseStream(Playback& playback);
    void stopPlayback(std::unique_ptr<Playback>& playback);

    std::unique_ptr<Server> server_;
    std::unique_ptr<Playback> effect_;
    std::map<std::u16string, std::unique_ptr<Tune>> tunes_;
};

}  // namespace tk
