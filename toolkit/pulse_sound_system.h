#pragma once
// The game's sound calls, played straight into the PulseAudio server: the
// effects from wave files read whole, the tune decoded from its MP3 a little
// ahead of the server. One connection and one thread of the sound library
// serve both, and the user-interface thread never wakes for sound. Without
// a sound server the calls keep their rules and results but play nothing;
// no call ever waits for a sound.

#include <QString>
#include <map>
#include <memory>

#include "toolkit/sound.h"

namespace tk {

class PulseSoundSystem : public SoundSystem {
  public:
    // Begins connecting to the sound server at once, in the background.
    PulseSoundSystem();
    ~PulseSoundSystem() override;
    PulseSoundSystem(const PulseSoundSystem&) = delete;
    PulseSoundSystem& operator=(const PulseSoundSystem&) = delete;

    bool playWave(const QString& name, unsigned flags) override;
    MediaStatus sendMediaCommand(const QString& command) override;

    // Whether the sound server is there; waits a moment for the connection
    // the first time.
    bool hasAudioOutput();

  private:
    struct Server;
    struct Playback;
    struct Tune;

    std::unique_ptr<Playback> startPlayback(int rate, int channels, int bitsPerSample,
                                            const QString& name);
    // Both need the library's lock; stopPlayback takes it itself.
    static void releaseStream(Playback& playback);
    void stopPlayback(std::unique_ptr<Playback>& playback);

    std::unique_ptr<Server> server_;
    std::unique_ptr<Playback> effect_;
    std::map<QString, std::unique_ptr<Tune>> tunes_;
};

}  // namespace tk
