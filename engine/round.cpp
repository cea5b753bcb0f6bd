/*
 * Carries out the round's stage and panel clicks by changing the shared GameState and telling the
 * window port what to show. Effects are played by name under the application folder. The state
 * fields gate one handler on another: a set Playing blocks GBox_Click, and a cleared CanScore
 * blocks Label2_Click until Label7_Click sets it again. GameMode records the phase each handler
 * leaves behind. All handlers but Label10_Click run their steps through tk::trapSteps.
 */
#include "engine/round.h"

#include <string>
#include <utility>

#include "engine/music.h"
#include "toolkit/text.h"

namespace engine {

namespace {

// Both names begin with a backslash because playEffect joins them straight onto the application
// folder.
constexpr std::u16string_view kBoxSound = u"\\box.wav";
constexpr std::u16string_view kApplause = u"\\applous.WAV";

}  // namespace

RoundControl::RoundControl(GameState& state, MainWindowPort& window, tk::SoundSystem& sound,
                           tk::Text appFolder, std::function<void()> setApples,
                           std::function<void()> showBareField, std::function<void()> refreshField)
    : state_(state),
      window_(window),
      sound_(sound),
      appFolder_(std::move(appFolder)),
      setApples_(std::move(setApples)),
      showBareField_(std::move(showBareField)),
      refreshField_(std::move(refreshField)) {}

void RoundControl::Form_Load() {
    tk::trapSteps([&] { state_.GameMode = kModeEnd; }, [&] { state_.Playing = tk::kFalse; });
}

void RoundControl::GBox_Click(int index) {
    auto& s = state_;
    // Playing is compared with kFalse rather than kTrue, so any value other than kFalse counts as
    // a round under way.
    if (s.Playing != tk::kFalse) return;
    tk::trapSteps([&] { playEffect(sound_, appFolder_, kBoxSound); },
                  [&] { window_.setStageIndex(index); }, [&] { window_.showStageWords(); },
                  [&] { setApples_(); }, [&] { s.Score = kStageScore; },
                  [&] { s.Frozen = tk::kTrue; }, [&] { s.GameMode = kModeReady; },
                  [&] { s.CanScore = tk::kFalse; });
}

void RoundControl::Label1_Click() {
    tk::trapSteps([&] { playEffect(sound_, appFolder_, kApplause); }, [&] { showBareField_(); },
                  [&] { refreshField_(); }, [&] { window_.setAnswerPanelVisible(true); },
                  [&] { state_.GameMode = kModeScore; });
}

void RoundControl::Label2_Click() {
    auto& s = state_;
    // The score shown is whatever Score holds by now: kStageScore less kHintCost for each apple
    // taken in the round.
    if (s.CanScore == tk::kFalse) return;
    tk::trapSteps([&] { playEffect(sound_, appFolder_, kApplause); },
                  [&] { window_.setScoreCaption(tk::fromUtf8(std::to_string(int(s.Score)))); },
                  [&] { window_.setScorePanelVisible(true); });
}

void RoundControl::Label7_Click() {
    auto& s = state_;
    tk::trapSteps([&] { window_.setHintPanelVisible(false); },
                  [&] { window_.setAnswerPanelVisible(false); }, [&] { s.Playing = tk::kFalse; },
                  [&] { s.CanScore = tk::kTrue; });
}

void RoundControl::Label9_Click() {
    tk::trapSteps([&] { state_.GameMode = kModeReady; },
                  [&] { window_.setHintPanelVisible(false); });
}

void RoundControl::Label10_Click() {
    // Unlike the other handlers these two steps are not trapped.
    state_.GameMode = kModeEnd;
    window_.setScorePanelVisible(false);
}

}  // namespace engine
