#include "app/next_step.h"

namespace app {

NextStep nextStep(tk::Key key, bool hintShown, bool running, bool inFlight) {
    switch (key) {
        case tk::Key::PageDown:
        case tk::Key::Right:
        case tk::Key::Space:
        case tk::Key::Enter:
            break;
        default:
            return NextStep::None;
    }
    if (hintShown) return NextStep::CloseHint;
    if (inFlight) return NextStep::None;
    return running ? NextStep::Jump : NextStep::Start;
}

}  // namespace app
