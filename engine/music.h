#pragma once
// The looping background tune, opened and closed through media command strings.

#include <QString>
#include <functional>

#include "toolkit/sound.h"

namespace engine {

class Music {
  public:
    // appPath: the application folder with exactly one "\" at its end.
    // doEvents: lets pending window events run between the commands.
    Music(tk::SoundSystem& sound, QString appPath, std::function<void()> doEvents);

    // Opens "bg.mp3" under the alias mp and plays it looping. Each step is
    // trapped and every result ignored, so a missing tune only means silence.
    void Play_Song();
    // Stops and closes the alias, so the next start plays from the beginning.
    void Stop_Music();

  private:
    tk::SoundSystem& sound_;
    QString appPath_;
    std::function<void()> doEvents_;
};

}  // namespace engine
