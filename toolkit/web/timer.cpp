/*
 * Gives each Timer a Native record holding a back-pointer and an id from web::newId(); starting
 * registers that record in the web state's timer map and asks the page's script to run a timer
 * under the id, stopping only asks the script to stop.
 */
#include "toolkit/timer.h"

#include <emscripten.h>

#include "toolkit/form_core.h"
#include "toolkit/web/native.h"

namespace tk {

namespace {

EM_JS(void, sky_start_timer, (int id, int ms), { Module.sky.startTimer(id, ms); });
EM_JS(void, sky_stop_timer, (int id), { Module.sky.stopTimer(id); });

}  // namespace

Timer::Timer() : native_(std::make_unique<Native>()) {
    native_->timer = this;
    native_->id = web::newId();
}

Timer::~Timer() {
    sky_stop_timer(native_->id);
    // The destructor also drops the record from the map, but only while an Application exists.
    if (Application::instance()) web::state().timers.erase(native_->id);
}

void Timer::tick() {
    auto handler = handler_;  // the handler may unload the form
    core::runHandler(handler);
}

void Timer::startNative() {
    web::state().timers[native_->id] = native_.get();
    sky_start_timer(native_->id, int(interval_));
}

void Timer::stopNative() { sky_stop_timer(native_->id); }

}  // namespace tk
