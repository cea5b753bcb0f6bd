#pragma once
// The game's sounds: the effects, and the looping background tune, opened and
// closed through media command strings.

#include <functional>
#include <string_view>

#include "toolkit/sound.h"
#include "toolkit/types.h"

namespace engine {

// Plays an effect named by the application folder and a literal that begins
// with "\", without waiting. The two are joined as they are, so at a drive
// root the name holds two backslashes in a row.
void playEffect(tk::SoundSystem& sound, const tk::Text& appFolder, std::u16string_view literal);

class Music {
  public:
    // appFolder: the application folder as the platform reports it (no
    // trailing "\" except at the root). doEvents: lets pending window events
    // run between the commands.
    Music(tk::SoundSystem& sound, tk::Text appFolder, std::function<void()> doEvents);

    // Opens "bg.mp3" under the alias mp and plays it looping. Each step is
    // trapped and every result ignored, so a missing tune only means silence.
    void Play_Song();
    // Stops and closes the alias, so the next start plays from the beginning.
    void Stop_Music();

  private:
    tk::SoundSystem& sound_;
    tk::Text appFolder_;
    std::function<void()> doEvents_;
};

}  // namespace engine
