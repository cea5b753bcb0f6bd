#pragma once
// The main window's pictures. Decoding them takes tens of milliseconds, so
// the program decodes them while the logo window is on show, and the main
// window opens on time. The window's own picture and the three panels are
// not among them: they are large and seldom repainted, so the window
// decodes the part it repaints, and each panel is decoded when it is shown
// and let go when it is hidden.

#include <array>
#include <vector>

#include "toolkit/types.h"

namespace app {

struct MainPictures {
    tk::Picture field;
    tk::Picture apple;
    std::array<tk::Picture, 3> runner;  // by RunState
    tk::Picture handBitmap;
    tk::Picture handMask;
    std::vector<tk::Picture> icons;
};

// Decodes every picture of the main window; safe to call on any thread.
MainPictures loadMainPictures();

}  // namespace app
