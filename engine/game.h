#pragma once
// The game engine as the main window uses it: the play state, the apple
// field, the runner, the tune and the frame, wired together.

#include <functional>
#include <memory>

#include "engine/apple_field.h"
#include "engine/frame.h"
#include "engine/game_state.h"
#include "engine/main_window_port.h"
#include "engine/music.h"
#include "engine/round.h"
#include "engine/runner.h"
#include "toolkit/sound.h"

namespace engine {

class Game {
  public:
    struct Options {
        // Defaults to an XoshiroRandomizer.
        std::unique_ptr<Randomizer> random;
        // Defaults to systemClockReading.
        Clock clock;
        // Repaint of the hidden buffer; nothing to do on screen by default.
        std::function<void()> refreshBuffer;
    };

    // window, sound and the surfaces must outlive the game. appFolder is the
    // application folder as the platform reports it (no trailing "\" except
    // at the root). refreshMain repaints Pic_Main from its surface.
    Game(MainWindowPort& window, tk::SoundSystem& sound, const tk::Text& appFolder,
         const FrameSurfaces& surfaces, std::function<void()> refreshMain, Options options = {});

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameState& state() { return state_; }
    const GameState& state() const { return state_; }

    void Label3_Click() { runner_.Label3_Click(); }
    void Label6_Click() { runner_.Label6_Click(); }
    void Form_Load() { round_.Form_Load(); }
    void GBox_Click(int index) { round_.GBox_Click(index); }
    void Label1_Click() { round_.Label1_Click(); }
    void Label2_Click() { round_.Label2_Click(); }
    void Label7_Click() { round_.Label7_Click(); }
    void Label9_Click() { round_.Label9_Click(); }
    void Label10_Click() { round_.Label10_Click(); }
    void Move_Runner() { runner_.Move_Runner(); }
    void Set_Apples() { engine::Set_Apples(state_, *random_, clock_); }
    void Play_Song() { music_.Play_Song(); }
    void Stop_Music() { music_.Stop_Music(); }
    void Timer1_Timer() { frame_.Timer1_Timer(); }
    void Clear_Buffer() { frame_.Clear_Buffer(); }
    void Show_Buffer() { frame_.Show_Buffer(); }
    void Draw_Apple(tk::Int16 x, tk::Int16 y) { frame_.Draw_Apple(x, y); }
    void Draw_Runner(tk::Int16 x, tk::Int16 y, tk::Int16 frame, tk::Int16 state) {
        frame_.Draw_Runner(x, y, frame, state);
    }

  private:
    GameState state_;
    std::unique_ptr<Randomizer> random_;
    Clock clock_;
    Music music_;
    RunnerControl runner_;
    FrameComposer frame_;
    RoundControl round_;
};

}  // namespace engine
