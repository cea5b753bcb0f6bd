#include "toolkit/timer.h"

#include <QTimer>

#include "toolkit/form_core.h"

namespace tk {

struct Timer::Native {
    QTimer timer;
};

Timer::Timer() : native_(std::make_unique<Native>()) {
    // The game's frame clock: a coarse timer would let ticks drift by up to 5%.
    native_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&native_->timer, &QTimer::timeout, &native_->timer, [this] { tick(); });
}

Timer::~Timer() = default;

void Timer::tick() {
    auto handler = handler_;  // the handler may unload the form
    core::runHandler(handler);
}

void Timer::startNative() { native_->timer.start(interval_); }

void Timer::stopNative() { native_->timer.stop(); }

}  // namespace tk
