#pragma once
// The null backend's program-wide state, kept by the application object.

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/null/null_backend.h"
#include "toolkit/timer.h"

namespace tk {

struct Application::Native {
    std::vector<Text> arguments;
    Text appFolder;
    std::map<Text, FaceRule> faceRules;
    Font defaultFont;
    int loadedForms = 0;
    bool running = false;
    bool ended = false;
    std::vector<null::NullWindow*> windows;
    // Unloaded forms' remains, let go at the next turn of the loop.
    std::vector<std::shared_ptr<void>> remains;
    // The virtual clock and the timers running on it.
    std::chrono::milliseconds now{0};
    std::vector<Timer::Native*> timers;
    null::Dialogs dialogs;
};

struct Timer::Native {
    // Runs the timer's handler as the platform's loop would.
    void fire() { timer->tick(); }

    Timer* timer = nullptr;
    bool running = false;
    std::chrono::milliseconds due{0};
    std::chrono::milliseconds interval{0};
};

namespace null {
// The running program's state; there is always an application in a test
// that shows forms.
Application::Native& state();
}  // namespace null

}  // namespace tk
