#include "engine/music.h"

#include <utility>

#include "toolkit/runtime.h"

namespace engine {

namespace {
constexpr QChar kQuote = QChar(34);
}

Music::Music(tk::SoundSystem& sound, QString appPath, std::function<void()> doEvents)
    : sound_(sound), appPath_(std::move(appPath)), doEvents_(std::move(doEvents)) {}

void Music::Play_Song() {
    tk::trapSteps(
        [&] {
            // Quoted so that a folder with blanks in its name is passed whole.
            sound_.sendMediaCommand(QStringLiteral("open ") + kQuote + appPath_ +
                                    QStringLiteral("bg.mp3") + kQuote +
                                    QStringLiteral(" alias mp wait"));
        },
        [&] { doEvents_(); }, [&] { sound_.sendMediaCommand(QStringLiteral("play mp repeat")); },
        [&] { doEvents_(); });
}

void Music::Stop_Music() {
    tk::trapSteps(
        [&] { sound_.sendMediaCommand(QStringLiteral("stop mp ")); }, [&] { doEvents_(); },
        [&] { sound_.sendMediaCommand(QStringLiteral("close mp ")); }, [&] { doEvents_(); });
}

}  // namespace engine
