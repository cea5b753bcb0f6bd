#pragma once
// A form's timer: ticks on the user-interface thread every interval while
// enabled; it keeps ticking while its form is disabled and stops when the
// form unloads.

#include <functional>
#include <memory>

class QTimer;

namespace tk {

class Timer {
  public:
    explicit Timer(std::unique_ptr<QTimer> timer);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Milliseconds; 0 keeps the timer from ticking. Changing it restarts the
    // count of an enabled timer.
    void setInterval(int ms);
    int interval() const;
    // Enabling starts the count afresh.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    void onTick(std::function<void()> handler);

    void stop();  // for the form at unload

  private:
    void apply();

    std::unique_ptr<QTimer> timer_;
    std::function<void()> handler_;
    int interval_ = 0;
    bool enabled_ = false;
};

}  // namespace tk
