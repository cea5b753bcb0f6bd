#pragma once
// Double-buffered frame composition: background, hanging apples and runner
// are stacked in the hidden buffer Pic_SRC, then the finished frame goes to
// the visible field Pic_Main.

#include <array>
#include <functional>

#include "engine/game_state.h"
#include "toolkit/runtime.h"
#include "toolkit/surface.h"

namespace engine {

// The fixed pictures of the main window. They must outlive the composer.
struct FrameSurfaces {
    const tk::Surface& Pic_BG;
    tk::Surface& Pic_SRC;
    tk::Surface& Pic_Main;
    const tk::Surface& Pic_Apple;
    std::array<const tk::Surface*, kRunnerSheetCount> Pic_Run;
};

class FrameComposer {
  public:
    // moveRunner: one step of the runner's motion (Move_Runner).
    // refreshMain: repaints Pic_Main on screen from its surface.
    // refreshBuffer: the same for the hidden Pic_SRC; may be left empty.
    FrameComposer(const FrameSurfaces& surfaces, GameState& state, std::function<void()> moveRunner,
                  std::function<void()> refreshMain, std::function<void()> refreshBuffer = {});

    // The tick: background, hanging apples in index order, then, unless
    // frozen, one step of motion and the runner; the frame is then shown.
    // Each step is trapped, so a frame is shown whatever fails.
    void Timer1_Timer();

    // These have no trap of their own: an error ends the procedure.
    void Clear_Buffer();
    void Draw_Apple(tk::Int16 x, tk::Int16 y);
    void Draw_Runner(tk::Int16 x, tk::Int16 y, tk::Int16 frame, tk::Int16 state);
    void Show_Buffer();

  private:
    const tk::Surface& bg_;
    tk::Surface& buffer_;
    tk::Surface& main_;
    const tk::Surface& apple_;
    tk::Table<const tk::Surface*, kRunnerSheetCount> run_;
    GameState& state_;
    std::function<void()> moveRunner_;
    std::function<void()> refreshMain_;
    std::function<void()> refreshBuffer_;
};

}  // namespace engine
