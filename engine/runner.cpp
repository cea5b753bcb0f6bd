/*
 * Moves the runner through its phases. Label3_Click resets position, frame and direction, then
 * starts the tune and the timer. Label6_Click turns a run into a flight aimed at an apple.
 * Move_Runner, called once per tick, advances the frame, walks the runner back and forth or lifts
 * it, and settles how a flight ends. GameMode kModeRun gates the jump. A flight ends at the target
 * apple's height, or above kTopLimit when there is no target.
 */
#include "engine/runner.h"

#include <utility>

#include "toolkit/runtime.h"

namespace engine {

RunnerControl::RunnerControl(GameState& state, MainWindowPort& window, tk::SoundSystem& sound,
                             Music& music, tk::Text appFolder)
    : state_(state),
      window_(window),
      sound_(sound),
      music_(music),
      appFolder_(std::move(appFolder)) {}

void RunnerControl::playEffect(std::u16string_view literal) {
    engine::playEffect(sound_, appFolder_, literal);
}

void RunnerControl::Label3_Click() {
    auto& s = state_;
    // Ignored while running, so a second START does not reset the position or send the tune
    // commands again mid-run.
    if (s.GameMode == kModeRun) return;
    tk::trapSteps([&] { music_.Play_Song(); }, [&] { s.RunX = kStartX; }, [&] { s.RunY = kStartY; },
                  [&] { s.RunFrame = kStartFrame; }, [&] { s.RunState = kRunRight; },
                  [&] { s.GameMode = kModeRun; }, [&] { window_.setHintPanelVisible(false); },
                  [&] { s.Playing = tk::kTrue; }, [&] { s.Frozen = tk::kFalse; },
                  [&] { window_.enableTimer(); });
}

void RunnerControl::Label6_Click() {
    auto& s = state_;
    if (s.GameMode != kModeRun) return;
    tk::trapSteps([&] { s.GameMode = kModePlay; }, [&] { music_.Stop_Music(); },
                  [&] { playEffect(u"\\jump.wav"); }, [&] { s.RunState = kInFlight; },
                  [&] { s.TargetApple = kNoTarget; },
                  [&] {
                      // Taken is not looked at: a taken apple is aimed at like
                      // any other, and the lower index wins.
                      for (int i = 0; i < kAppleCount; ++i) {
                          // The apple's centre is its X plus kAppleCentreOffset. It must lie
                          // strictly between RunX and RunX + kRunnerWidth, so a centre exactly on
                          // either edge is not aimed at.
                          tk::Int16 centre = s.Apples[i].X;
                          centre += kAppleCentreOffset;
                          tk::Int16 right = s.RunX;
                          right += kRunnerWidth;
                          if (s.RunX < centre && centre < right) {
                              s.TargetApple = i;
                              break;
                          }
                      }
                  });
}

void RunnerControl::endFlightAtApple(AppleRecord& apple) {
    auto& s = state_;
    if (apple.Taken != 0) {
        // A miss at an apple already taken: the phase stays "play".
        playEffect(u"\\oop.wav");
        s.Frozen = tk::kTrue;
        return;
    }
    playEffect(u"\\next.wav");
    window_.setHintCaption(window_.answerCaption(s.TargetApple));
    apple.Taken = kTakenMark;
    // kHintCost comes off Score once per apple reached, and the hint panel then shows that apple's
    // answer caption.
    s.Score -= kHintCost;
    s.Frozen = tk::kTrue;
    s.GameMode = kModeHint;
    window_.setHintPanelVisible(true);
}

void RunnerControl::Move_Runner() {
    auto& s = state_;
    // RunFrame counts 0 up to kLastFrame and then wraps back to 0.
    if (s.RunFrame == kLastFrame) {
        s.RunFrame = 0;
    } else {
        s.RunFrame += 1;
    }

    switch (s.RunState) {
        case kRunRight:
            s.RunX += kRunStep;
            // The turn is tested after the step, so RunX can pass kRightTurnAbove by up to one
            // kRunStep before the direction flips; the left side behaves the same.
            if (s.RunX > kRightTurnAbove) s.RunState = kRunLeft;
            break;
        case kRunLeft:
            s.RunX -= kRunStep;
            if (s.RunX < kLeftTurnBelow) s.RunState = kRunRight;
            break;
        case kInFlight:
            s.RunY -= kFlightStep;
            // TargetApple stays kNoTarget when the jump found no apple. That fails this test and
            // lets the flight rise until it passes kTopLimit.
            if (s.TargetApple < kNoTarget) {
                AppleRecord& apple = s.Apples[s.TargetApple];
                // RunY falls by kFlightStep each tick, so the flight ends on the first tick the
                // runner is above the apple's Y.
                if (s.RunY < apple.Y) endFlightAtApple(apple);
            } else if (s.RunY < kTopLimit) {
                playEffect(u"\\oop.wav");
                s.Frozen = tk::kTrue;
                s.GameMode = kModeReady;
            }
            break;
        default:
            break;
    }

    // RunState kInFlight fails this test, so a flight's RunY is never overwritten by the bob.
    // Frames 0 to 3 index kBobHeights; later frames leave RunY as it was.
    if (s.RunState < kInFlight) {
        switch (s.RunFrame) {
            case 0:
            case 1:
            case 2:
            case 3:
                s.RunY = kBobHeights[std::size_t(int(s.RunFrame))];
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
