#pragma once
// Which client pixels a scaled full-screen picture needs for a part of the
// screen, and where a part of the client lands on it. Plain arithmetic on
// the letterbox, kept apart from the window code so it can be tested.

#include <cmath>

#include "toolkit/letterbox.h"
#include "toolkit/types.h"

namespace tk::win32 {

// The client pixels that a repaint of screen rectangle r needs, with a pixel
// to spare on each side for the smooth scaler's blending. Empty outside the picture.
inline Rect clientRectFor(const Letterbox& box, const Rect& r) {
    const Rect picture = box.picture();
    const Rect s = r.intersected(picture);
    if (s.isEmpty() || box.client().isEmpty()) return {};
    const double fx = double(box.client().width) / picture.width();
    const double fy = double(box.client().height) / picture.height();
    const int left = int(std::floor((s.left() - picture.left()) * fx)) - 1;
    const int top = int(std::floor((s.top() - picture.top()) * fy)) - 1;
    const int right = int(std::ceil((s.left() + s.width() - picture.left()) * fx)) + 1;
    const int bottom = int(std::ceil((s.top() + s.height() - picture.top()) * fy)) + 1;
    return Rect(left, top, right - left, bottom - top).intersected(Rect(Point{0, 0}, box.client()));
}

// Where client rectangle c lands on the screen when the whole client is
// scaled onto the picture: its edges at the same fractions of the picture.
inline Rect screenRectOf(const Letterbox& box, const Rect& c) {
    const Rect picture = box.picture();
    if (box.client().isEmpty()) return {};
    const double sx = double(picture.width()) / box.client().width;
    const double sy = double(picture.height()) / box.client().height;
    const int left = picture.left() + int(std::lround(c.left() * sx));
    const int top = picture.top() + int(std::lround(c.top() * sy));
    const int right = picture.left() + int(std::lround((c.left() + c.width()) * sx));
    const int bottom = picture.top() + int(std::lround((c.top() + c.height()) * sy));
    return Rect(left, top, right - left, bottom - top);
}

}  // namespace tk::win32
