#pragma once
// A presenter's clicker: the keys that carry out the next step of play, as a
// click on the hot spot of that step would.

#include "toolkit/form.h"

namespace app {

// The hot spot whose click is the next step of play.
enum class NextStep {
    None,       // the key is not one of the clicker's
    CloseHint,  // the hint panel (Label9)
    Jump,       // the jump button (Label6)
    Start,      // START (Label3)
};

// Page Down, Right, Space and Enter step on; every other key does nothing.
// hintShown: the hint panel is visible; running: the game phase is "run";
// inFlight: the runner is in the air. A clicker pressed twice must not send
// a jumping runner back to the start, so no key steps during a flight.
NextStep nextStep(tk::Key key, bool hintShown, bool running, bool inFlight);

}  // namespace app
