#include "toolkit/timer.h"

#include <QTimer>

#include "toolkit/qt/widgets.h"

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
    qt::runHandler(handler);
}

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
    native_->timer.stop();
}

void Timer::apply() {
    if (enabled_ && interval_ > 0) {
        native_->timer.start(interval_);
    } else {
        native_->timer.stop();
    }
}

}  // namespace tk
