#include "engine/game.h"

#include <utility>

namespace engine {

Game::Game(MainWindowPort& window, tk::SoundSystem& sound, const tk::Text& appFolder,
           const FrameSurfaces& surfaces, std::function<void()> refreshMain, Options options)
    : random_(options.random ? std::move(options.random) : std::make_unique<XoshiroRandomizer>()),
      clock_(options.clock ? std::move(options.clock) : Clock(systemClockReading)),
      music_(sound, appFolder, [&window] { window.doEvents(); }),
      runner_(state_, window, sound, music_, appFolder),
      frame_(
          surfaces, state_, [this] { runner_.Move_Runner(); }, std::move(refreshMain),
          std::move(options.refreshBuffer)) {}

}  // namespace engine
