#pragma once
// The round's rules outside the runner: choosing a stage, the start of the
// program, and the hint, answer and score panels opened and closed. The main
// window only forwards its clicks here and shows what the port is told.

#include <functional>

#include "engine/game_state.h"
#include "engine/main_window_port.h"
#include "toolkit/sound.h"
#include "toolkit/types.h"

namespace engine {

class RoundControl {
  public:
    // appFolder: as for RunnerControl. setApples places a stage's apples;
    // showBareField clears the frame and shows it: the field without apples
    // or runner; refreshField repaints the field on the window.
    RoundControl(GameState& state, MainWindowPort& window, tk::SoundSystem& sound,
                 tk::Text appFolder, std::function<void()> setApples,
                 std::function<void()> showBareField, std::function<void()> refreshField);

    // The main window's load: the phase "end", no round under way. The
    // window then chooses stage 1.
    void Form_Load();
    // A stage number: ignored during a round; otherwise the box sound, the
    // stage and its words shown, its apples placed, its full score, the
    // runner frozen, the phase "ready", 점수보기 locked. Each step is trapped.
    void GBox_Click(int index);
    // 정답보기: applause, the bare field, the answer panel, the phase
    // "score". Each step is trapped.
    void Label1_Click();
    // 점수보기, once the answer panel has been closed: applause, the points
    // left, the score panel. Each step is trapped.
    void Label2_Click();
    // The answer panel closed: it and the hint panel hidden, the round over,
    // 점수보기 unlocked. Each step is trapped.
    void Label7_Click();
    // The hint panel closed: the phase "ready". Each step is trapped.
    void Label9_Click();
    // The score panel closed: the phase "end". No trap.
    void Label10_Click();

  private:
    GameState& state_;
    MainWindowPort& window_;
    tk::SoundSystem& sound_;
    tk::Text appFolder_;
    std::function<void()> setApples_;
    std::function<void()> showBareField_;
    std::function<void()> refreshField_;
};

}  // namespace engine
