#pragma once
// A window's client area shown scaled on a whole screen: the largest size
// that fits with its shape kept, centred, with bands around it. Maps screen
// pixels to client pixels and back, the same on every platform.

#include <algorithm>
#include <cmath>
#include <optional>

#include "toolkit/types.h"

namespace tk {

class Letterbox {
  public:
    Letterbox() = default;
    // client shown on a screen of the given size (positions relative to the screen).
    Letterbox(Size client, Size screen) : client_(client), screen_(screen) {
        if (client.isEmpty() || screen.isEmpty()) return;
        factor_ =
            std::min(double(screen.width) / client.width, double(screen.height) / client.height);
        const int width = std::clamp(int(std::lround(client.width * factor_)), 1, screen.width);
        const int height = std::clamp(int(std::lround(client.height * factor_)), 1, screen.height);
        picture_ = Rect((screen.width - width) / 2, (screen.height - height) / 2, width, height);
    }

    double factor() const { return factor_; }
    // Where the scaled client lies on the screen; the rest is bands.
    Rect picture() const { return picture_; }
    Size client() const { return client_; }
    Size screen() const { return screen_; }
    // A factor of exactly 1: shown pixel for pixel, only moved.
    bool unscaled() const { return picture_.size() == client_; }

    // The client pixel whose scaled area holds the centre of screen pixel p;
    // no value in the bands.
    std::optional<Point> toClient(Point p) const {
        if (!picture_.contains(p)) return std::nullopt;
        const auto along = [](int offset, int from, int to) {
            return std::clamp(int(std::floor((offset + 0.5) * to / from)), 0, to - 1);
        };
        return Point{along(p.x - picture_.left(), picture_.width(), client_.width),
                     along(p.y - picture_.top(), picture_.height(), client_.height)};
    }

    // The screen pixels a change of the client inside r can touch, with a
    // pixel to spare on each side for a smooth scaler's blending.
    Rect toScreen(const Rect& r) const {
        if (r.isEmpty() || client_.isEmpty()) return {};
        const double sx = double(picture_.width()) / client_.width;
        const double sy = double(picture_.height()) / client_.height;
        const int left = int(std::floor(r.left() * sx)) - 1;
        const int top = int(std::floor(r.top() * sy)) - 1;
        const int right = int(std::ceil((r.left() + r.width()) * sx)) + 1;
        const int bottom = int(std::ceil((r.top() + r.height()) * sy)) + 1;
        return Rect(picture_.left() + left, picture_.top() + top, right - left, bottom - top)
            .intersected(picture_);
    }

  private:
    Size client_;
    Size screen_;
    double factor_ = 1.0;
    Rect picture_;
};

}  // namespace tk
