#include "toolkit/timer.h"

#include <QTimer>

#include "toolkit/qt/widgets.h"

namespace tk {

Timer::Timer(std::unique_ptr<QTimer> timer) : timer_(std::move(timer)) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        auto handler = handler_;  // the handler may unload the form
        qt::runHandler(handler);
    });
}

Timer::~Timer() = default;

void Timer::setInterval(int ms) {
    interval_ = ms;
    apply();
}

int Timer::interval() const { return interval_; }

void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void Timer::onTick(std::function<void()> handler) { handler_ = std::move(handler); }

void Timer::stop() {
    enabled_ = false;
    timer_->stop();
}

void Timer::apply() {
    if (enabled_ && interval_ > 0) {
        timer_->start(interval_);
    } else {
        timer_->stop();
    }
}

}  // namespace tk
