#pragma once
// How work runs beside the event loop: on a thread of its own where the
// platform has threads, else deferred to the moment its result is wanted. A
// page in a browser has no threads unless its server isolates it, and a
// plain static server does not.

#include <future>

namespace tk {

#if defined(__EMSCRIPTEN__)
inline constexpr std::launch kBackgroundLaunch = std::launch::deferred;
#else
inline constexpr std::launch kBackgroundLaunch = std::launch::async;
#endif

}  // namespace tk
