#pragma once
// The start and jump commands and the runner's per-tick update.

#include "engine/game_state.h"
#include "engine/main_window_port.h"
#include "engine/music.h"
#include "toolkit/sound.h"
#include "toolkit/types.h"

namespace engine {

class RunnerControl {
  public:
    // appFolder: the application folder as the platform reports it (no
    // trailing "\" except at the root); effect names are appFolder + "\x.wav".
    RunnerControl(GameState& state, MainWindowPort& window, tk::SoundSystem& sound, Music& music,
                  tk::Text appFolder);

    // START: unless running, starts the tune and sends the runner off from
    // the start position. Each step is trapped.
    void Label3_Click();
    // Jump: only while running; stops the tune and aims at the apple whose
    // centre lies in the runner's span. Each step is trapped.
    void Label6_Click();
    // One tick of motion; decides how a flight ends. No trap: an error ends
    // the update and the tick goes on.
    void Move_Runner();

  private:
    void playEffect(std::u16string_view literal);
    void endFlightAtApple(AppleRecord& apple);

    GameState& state_;
    MainWindowPort& window_;
    tk::SoundSystem& sound_;
    Music& music_;
    tk::Text appFolder_;
};

}  // namespace engine
