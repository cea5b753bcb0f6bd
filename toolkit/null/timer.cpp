/*
 * Keeps timers on the null backend's virtual clock. Starting one sets its due time to the clock's
 * current value plus its interval and adds it to the shared timer list, stopping clears only its
 * running flag, and destruction takes it off the list.
 */
#include "toolkit/timer.h"

#include <algorithm>

#include "toolkit/form_core.h"
#include "toolkit/null/native.h"

namespace tk {

Timer::Timer() : native_(std::make_unique<Native>()) { native_->timer = this; }

Timer::~Timer() {
    if (Application::instance()) {
        auto& timers = null::state().timers;
        timers.erase(std::remove(timers.begin(), timers.end(), native_.get()), timers.end());
    }
}

void Timer::tick() {
    auto handler = handler_;  // the handler may unload the form
    core::runHandler(handler);
}

void Timer::startNative() {
    auto& s = null::state();
    native_->running = true;
    native_->interval = std::chrono::milliseconds(interval_);
    native_->due = s.now + native_->interval;
    // A restarted timer keeps its single entry in the list.
    if (std::find(s.timers.begin(), s.timers.end(), native_.get()) == s.timers.end()) {
        s.timers.push_back(native_.get());
    }
}

void Timer::stopNative() { native_->running = false; }

}  // namespace tk
