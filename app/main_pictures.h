#pragma once
// The main window's pictures. Decoding them takes tens of milliseconds, so
// the program decodes them while the logo window is on show, and the main
// window opens on time. The window's own picture and the three panels are
// not among them: they are large and seldom repainted, so the window
// decodes the part it repaints, and each panel is decoded when it is shown
// and let go when it is hidden.

#include <QImage>
#include <QList>
#include <array>

namespace app {

struct MainPictures {
    QImage field;
    QImage apple;
    std::array<QImage, 3> runner;  // by RunState
    QImage handBitmap;
    QImage handMask;
    QList<QImage> icons;
};

// Decodes every picture of the main window; safe to call on any thread.
MainPictures loadMainPictures();

}  // namespace app
