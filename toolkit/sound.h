#pragma once
// The platform's sound services, in the shape the game calls them: a wave
// call for short effects and a media command-string call for the tune.

#include <memory>
#include <string>

namespace tk {

// Flags of the wave call.
inline constexpr unsigned kSoundAsync = 1;

// Result of one media command.
enum class MediaStatus {
    Ok,
    UnknownCommand,  // the command or one of its words is not understood
    AliasInUse,      // "open" names an alias that is already open
    AliasNotOpen,    // a command names an alias that is not open
    CannotOpenFile,  // "open" could not open or decode the file
};

class SoundSystem {
  public:
    virtual ~SoundSystem() = default;

    // Plays a wave file without waiting. A new effect cuts off one still
    // playing; a missing or unplayable file plays the built-in default sound.
    // The name uses "\" as the folder separator. Returns whether the named
    // file itself is playing.
    virtual bool playWave(const std::u16string& name, unsigned flags) = 0;

    // Carries out one media command string, e.g. "open \"…\\bg.mp3\" alias mp wait",
    // "play mp repeat", "stop mp ", "close mp ".
    virtual MediaStatus sendMediaCommand(const std::u16string& command) = 0;
};

// The platform's sound system; each sound backend defines it.
std::unique_ptr<SoundSystem> makeSoundSystem();

}  // namespace tk
