/*
 * Sends the game's sound requests to the sound system. playEffect builds an effect's name from the
 * application folder and a literal, then plays it without waiting. Music drives the background
 * tune as a series of media commands on the alias mp, with doEvents run between commands.
 * Stop_Music acts on the alias that Play_Song's open command creates.
 */
#include "engine/music.h"

#include <utility>

#include "toolkit/paths.h"
#include "toolkit/runtime.h"

namespace engine {

void playEffect(tk::SoundSystem& sound, const tk::Text& appFolder, std::u16string_view literal) {
    tk::Text name = appFolder;
    name += literal;
    sound.playWave(name, tk::kSoundAsync);
}

namespace {
constexpr char16_t kQuote = u'"';
}

Music::Music(tk::SoundSystem& sound, tk::Text appFolder, std::function<void()> doEvents)
    : sound_(sound), appFolder_(std::move(appFolder)), doEvents_(std::move(doEvents)) {}

void Music::Play_Song() {
    tk::trapSteps(
        [&] {
            // Quoted so that a folder with blanks in its name is passed whole.
            const tk::Text tune = tk::withTrailingSeparator(appFolder_) + u"bg.mp3";
            // The command has the form open "<folder>\bg.mp3" alias mp wait. withTrailingSeparator
            // supplies the separator before bg.mp3, so the folder needs none of its own.
            sound_.sendMediaCommand(u"open " + (kQuote + tune) + kQuote + u" alias mp wait");
        },
        [&] { doEvents_(); }, [&] { sound_.sendMediaCommand(u"play mp repeat"); },
        [&] { doEvents_(); });
}

void Music::Stop_Music() {
    // Each command and each doEvents call is its own trapped step, so a failed stop still lets the
    // close be sent.
    tk::trapSteps([&] { sound_.sendMediaCommand(u"stop mp "); }, [&] { doEvents_(); },
                  [&] { sound_.sendMediaCommand(u"close mp "); }, [&] { doEvents_(); });
}

}  // namespace engine
