#pragma once
// The game's sound calls on Windows, straight onto winmm: PlaySoundW for the
// effects and the MCI command strings for the tune. MCI's aliases belong to
// the process, so a program makes one sound system.

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/sound.h"

namespace tk {

class Win32SoundSystem : public SoundSystem {
  public:
    Win32SoundSystem() = default;
    // Silences the effect and closes every tune still open.
    ~Win32SoundSystem() override;
    Win32SoundSystem(const Win32SoundSystem&) = delete;
    Win32SoundSystem& operator=(const Win32SoundSystem&) = delete;

    bool playWave(const std::u16string& name, unsigned flags) override;
    MediaStatus sendMediaCommand(const std::u16string& command) override;

  private:
    std::vector<char> effect_;  // the wave file playing, whole
};

// Stops the effect and closes every MCI device of the process. A program
// that ends with ExitProcess calls it first: under Wine, a process that ends
// while MCI holds an MP3 open dies of a segmentation fault (exit status -11
// instead of its own), stopped or not.
void stopAllSound();

// What an MCI error code means for the game; opening names the file, the other
// commands name an alias. 0 is Ok.
MediaStatus mediaStatusFromMciError(unsigned long error, bool opening);

// Whether the command is one of the four the game sends (open, play, stop,
// close, in any case); MCI's other commands are refused, as on every platform.
bool isGameMediaVerb(std::u16string_view command);

}  // namespace tk
