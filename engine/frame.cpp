/*
 * Composes each frame in the hidden buffer and copies it to the visible field. Timer1_Timer runs
 * clear, apples, runner and show as separate trapped steps in that order, and gives each apple a
 * trap of its own, so one failing apple leaves the others drawn. The runner is moved through the
 * moveRunner callback before it is drawn, so it appears at its new place. The composer itself only
 * reads the shared GameState.
 */
#include "engine/frame.h"

#include <utility>

namespace engine {

FrameComposer::FrameComposer(const FrameSurfaces& surfaces, GameState& state,
                             std::function<void()> moveRunner, std::function<void()> refreshMain,
                             std::function<void()> refreshBuffer)
    : bg_(surfaces.Pic_BG),
      buffer_(surfaces.Pic_SRC),
      main_(surfaces.Pic_Main),
      apple_(surfaces.Pic_Apple),
      state_(state),
      moveRunner_(std::move(moveRunner)),
      refreshMain_(std::move(refreshMain)),
      refreshBuffer_(std::move(refreshBuffer)) {
    // Null sheet pointers are kept here; Draw_Runner throws only when the runner's state picks
    // one.
    for (int s = 0; s < kRunnerSheetCount; ++s) run_[s] = surfaces.Pic_Run[std::size_t(s)];
}

void FrameComposer::Timer1_Timer() {
    auto& s = state_;
    tk::trapSteps([&] { Clear_Buffer(); },
                  [&] {
                      for (int i = 0; i < kAppleCount; ++i) {
                          tk::trapSteps([&] {
                              const AppleRecord& apple = s.Apples[i];
                              if (apple.Taken == 0) Draw_Apple(apple.X, apple.Y);
                          });
                      }
                  },
                  [&] {
                      // Tested once: the tick that ends a flight still draws the runner.
                      if (s.Frozen != tk::kFalse) return;
                      tk::trapSteps([&] { moveRunner_(); },
                                    [&] { Draw_Runner(s.RunX, s.RunY, s.RunFrame, s.RunState); });
                  },
                  [&] { Show_Buffer(); });
}

void FrameComposer::Clear_Buffer() {
    // Copying the whole background over the buffer erases the previous frame's apples and runner.
    tk::bitBlt(buffer_, 0, 0, kFieldWidth, kFieldHeight, bg_, 0, 0, tk::RasterOp::Copy);
    if (refreshBuffer_) refreshBuffer_();
}

void FrameComposer::Draw_Apple(tk::Int16 x, tk::Int16 y) {
    // Mask first (erase), then the figure (invert): pixels outside the mask stay.
    tk::bitBlt(buffer_, x, y, kAppleWidth, kAppleHeight, apple_, kAppleWidth, 0,
               tk::RasterOp::Erase);
    tk::bitBlt(buffer_, x, y, kAppleWidth, kAppleHeight, apple_, 0, 0, tk::RasterOp::Invert);
}

void FrameComposer::Draw_Runner(tk::Int16 x, tk::Int16 y, tk::Int16 frame, tk::Int16 state) {
    // Each sheet stacks its frames in rows of 121 pixels, so frame 2 starts at row 242. Each
    // cell's mask sits at x 70, beside its figure at x 0.
    const tk::Int16 row = tk::Int16(kRunnerCellHeight) * frame;
    const tk::Surface* sheet = run_[state];
    if (sheet == nullptr) throw tk::RuntimeError("Object variable not set");
    tk::bitBlt(buffer_, x, y, kRunnerCellWidth, kRunnerCellHeight, *sheet, kRunnerCellWidth, row,
               tk::RasterOp::Erase);
    tk::bitBlt(buffer_, x, y, kRunnerCellWidth, kRunnerCellHeight, *sheet, 0, row,
               tk::RasterOp::Invert);
}

void FrameComposer::Show_Buffer() {
    tk::bitBlt(main_, 0, 0, kFieldWidth, kFieldHeight, buffer_, 0, 0, tk::RasterOp::Copy);
    refreshMain_();
}

}  // namespace engine
