/*
 * Wires the engine parts together. Members are built in declaration order with state_ first, so
 * each part binds to a state that already exists. Options left unset get an XoshiroRandomizer and
 * the system clock.
 */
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
          surfaces, state_, [this] { runner_.Move_Runner(); }, refreshMain,
          std::move(options.refreshBuffer)),
      round_(
          state_, window, sound, appFolder, [this] { Set_Apples(); },
          [this] {
              // Clears and then shows, so the visible field becomes the bare background.
              frame_.Clear_Buffer();
              frame_.Show_Buffer();
          },
          std::move(refreshMain)) {}

}  // namespace engine
