#pragma once
// A form's timer: ticks on the user-interface thread every interval while
// enabled, precise to the millisecond; it keeps ticking while its form is
// disabled and stops when the form unloads.

#include <functional>
#include <memory>

namespace tk {

class Timer {
  public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Milliseconds; 0 keeps the timer from ticking. Changing it restarts the
    // count of an enabled timer.
    void setInterval(int ms);
    int interval() const { return interval_; }
    // Enabling starts the count afresh.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    void onTick(std::function<void()> handler);

    void stop();  // for the form at unload

    // The platform's timer, for the platform code.
    struct Native;

  private:
    void apply();
    // The platform's part: run the handler as any event handler runs, and
    // start (from now, every interval_) or stop the platform's timer.
    void tick();
    void startNative();
    void stopNative();

    std::unique_ptr<Native> native_;
    std::function<void()> handler_;
    int interval_ = 0;
    bool enabled_ = false;
};

}  // namespace tk
