#include "app/next_step.h"

namespace app {

NextStep nextStep(tk::Key key, const PlaySituation& now) {
    switch (key) {
        case tk::Key::PageDown:
        case tk::Key::Right:
        case tk::Key::Space:
        case tk::Key::Enter:
            break;
        default:
            return NextStep::None;
    }
    // The answer and score panels lie in front of the hint panel.
    if (now.panelShown) return key == tk::Key::Enter ? NextStep::ClosePanel : NextStep::None;
    if (now.hintShown) return NextStep::CloseHint;
    if (now.inFlight) return NextStep::None;
    if (now.finished) return NextStep::NextStage;
    return now.running ? NextStep::Jump : NextStep::Start;
}

}  // namespace app
