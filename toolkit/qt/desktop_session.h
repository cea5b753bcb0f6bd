#pragma once
// Settings the program gives itself before Qt starts, so that it behaves on
// the desktop it finds: an X11 connection wherever an X server answers (a
// window can place itself there, and the input methods are the tested ones),
// and the input method framework that is running, which Qt 6 would otherwise
// only use when QT_IM_MODULE names it.

#include <functional>
#include <optional>
#include <string>

namespace tk::qt {

struct SessionSettings {
    std::string platform;     // for QT_QPA_PLATFORM; empty: leave it as it is
    std::string inputMethod;  // for QT_IM_MODULE; empty: leave it as it is
    friend bool operator==(const SessionSettings&, const SessionSettings&) = default;
};

// An environment variable, or no value when it is unset.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// Which of the known input method services have an owner on the session bus.
struct RunningServices {
    bool reachable = false;  // whether the session bus could be asked at all
    // IBus counts as running when its daemon is, whether or not the bus answers.
    bool ibus = false;
    bool fcitx = false;
};

// Chooses from the environment and the services running. Variables the user
// set are never overridden.
SessionSettings chooseSessionSettings(const Environment& environment,
                                      const RunningServices& services);

// Asks the session bus named by the environment (never starting one).
RunningServices queryRunningServices(const Environment& environment);

// Chooses from this process's environment and session bus, and sets the
// chosen variables in the environment. Call before the application object exists.
void applySessionSettings();

}  // namespace tk::qt
