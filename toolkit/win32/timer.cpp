// The form's timer: the multimedia timer of winmm, which keeps the 50 ms
// tick to the millisecond where the window timer would round it to the
// system's 15.6 ms quantum. Its callback runs on a thread of its own and
// only posts a message; the handler runs on the window thread like every
// other event, and a tick still waiting in the queue is not posted again.
#include "toolkit/timer.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <atomic>

#include "toolkit/application.h"
#include "toolkit/form_core.h"
#include "toolkit/win32/gui.h"

namespace tk {

namespace {
constexpr UINT kResolutionMs = 1;
}  // namespace

struct Timer::Native {
    explicit Native(Timer& t) : timer(t) {}
    Timer& timer;
    UINT event = 0;  // the multimedia timer, 0 while stopped
    std::uint64_t key = 0;
    HWND target = nullptr;
    std::atomic<bool> pending{false};

    static void CALLBACK fire(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
        auto* self = reinterpret_cast<Native*>(user);
        if (!self->pending.exchange(true)) {
            PostMessageW(self->target, win32::kTickMessage, 0, LPARAM(self->key));
        }
    }

    void deliver() {
        pending = false;
        timer.tick();
    }

    void stop() {
        // Synchronous: no callback runs once this returns.
        if (event) timeKillEvent(event);
        event = 0;
        pending = false;
    }
};

namespace win32 {

void deliverTick(std::uint64_t key) {
    Application* app = Application::instance();
    if (!app) return;
    auto& timers = app->native().timers;
    auto it = timers.find(key);
    // A tick posted just before its timer stopped finds nobody.
    if (it == timers.end()) return;
    it->second->deliver();
}

}  // namespace win32

Timer::Timer() : native_(std::make_unique<Native>(*this)) {
    if (Application* app = Application::instance()) {
        Application::Native& a = app->native();
        native_->key = a.nextTimerKey++;
        native_->target = a.messages;
        a.timers[native_->key] = native_.get();
    }
}

Timer::~Timer() {
    native_->stop();
    if (Application* app = Application::instance()) app->native().timers.erase(native_->key);
}

void Timer::tick() {
    auto handler = handler_;  // the handler may unload the form
    core::runHandler(handler);
}

void Timer::startNative() {
    if (!native_->target) return;
    native_->event =
        timeSetEvent(UINT(interval_), kResolutionMs, &Native::fire, DWORD_PTR(native_.get()),
                     TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
}

void Timer::stopNative() { native_->stop(); }

}  // namespace tk
