#pragma once
// A presenter's clicker: the keys that carry out the next step of play, as a
// click on the hot spot of that step would.

#include "toolkit/form.h"

namespace app {

// The step a key carries out.
enum class NextStep {
    None,        // the key is not one of the clicker's, or nothing steps now
    CloseHint,   // the hint panel (Label9)
    ClosePanel,  // the answer panel (Label7) or the score panel (Label10)
    Jump,        // the jump button (Label6)
    Start,       // START (Label3)
    NextStage,   // the stage number after the one just finished
};

// What the main window shows, as far as the clicker's keys care.
struct PlaySituation {
    bool hintShown = false;   // the hint panel is visible
    bool panelShown = false;  // the answer or the score panel is visible
    bool running = false;     // the game phase is "run"
    bool inFlight = false;    // the runner is in the air
    bool finished = false;    // the score panel closed the round: phase "end"
};

// Page Down, Right, Space and Enter step on; every other key does nothing.
// A clicker pressed twice must not send a jumping runner back to the start,
// so no key steps during a flight. Enter closes the answer and score panels.
// After the score panel the next key goes on to the next stage rather than
// restarting the finished one with the apples it has left.
NextStep nextStep(tk::Key key, const PlaySituation& now);

}  // namespace app
