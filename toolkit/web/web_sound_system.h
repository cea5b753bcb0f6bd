#pragma once
// The game's sound calls in a browser. The files are read here, from the
// program's file system, by the same wave reader and command parser as on
// the desktop; Web Audio (behind WebAudio) only plays what it is handed. An
// effect reaches the browser as samples, ready at once; the tune as the file's
// bytes, which the browser decodes in the background. No call waits for a sound.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/sound.h"
#include "toolkit/wave_file.h"

namespace tk {

// An effect as Web Audio takes it: 32-bit float samples, one channel after the other.
struct PlanarSound {
    int rate = 0;
    int channels = 0;
    int frames = 0;
    std::vector<float> samples;  // channels * frames, channel 0 first
};

PlanarSound planarSound(const WaveSound& wave);

// What the browser's side does; tunes are named by numbers the sound system gives.
class WebAudio {
  public:
    virtual ~WebAudio() = default;
    // Plays an effect, cutting off the one still playing.
    virtual void playEffect(const PlanarSound& sound) = 0;
    // Keeps a tune's file; key names its bytes, so that bytes decoded once are not
    // decoded again. False when these bytes are already known not to decode.
    virtual bool openTune(int id, const std::string& key, const std::vector<char>& bytes) = 0;
    // Starts the tune, or, playing still, only sets whether it repeats.
    virtual void playTune(int id, bool repeat) = 0;
    virtual void stopTune(int id) = 0;
    virtual void closeTune(int id) = 0;
};

class WebSoundSystem : public SoundSystem {
  public:
    explicit WebSoundSystem(std::unique_ptr<WebAudio> audio);
    // Closes every tune still open.
    ~WebSoundSystem() override;
    WebSoundSystem(const WebSoundSystem&) = delete;
    WebSoundSystem& operator=(const WebSoundSystem&) = delete;

    bool playWave(const std::u16string& name, unsigned flags) override;
    MediaStatus sendMediaCommand(const std::u16string& command) override;

  private:
    std::unique_ptr<WebAudio> audio_;
    std::map<std::u16string, int> tunes_;  // alias -> the tune's number
    int nextTune_ = 1;
};

// Web Audio itself, through the page's script (toolkit/web/js/sound.js).
std::unique_ptr<WebAudio> makeBrowserAudio();

}  // namespace tk
