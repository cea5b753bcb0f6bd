// What a timer does on every platform; the platform's timer is started and
// stopped in its backend's timer.cpp.
#include "toolkit/timer.h"

namespace tk {

void Timer::setInterval(int ms) {
    interval_ = ms;
    apply();
}

void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void Timer::onTick(std::function<void()> handler) { handler_ = std::move(handler); }

void Timer::stop() {
    enabled_ = false;
    stopNative();
}

void Timer::apply() {
    stopNative();
    if (enabled_ && interval_ > 0) startNative();
}

}  // namespace tk
