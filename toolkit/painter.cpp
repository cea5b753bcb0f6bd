/*
 * Draws into a Picture of 32-bit pixels, with red, green and blue in the low three bytes, first
 * cutting every primitive to the clip and the target. Rectangles and edges fill whole pixels.
 * roundRect and line instead measure each pixel centre's signed distance to the shape and turn it
 * into coverage over a one-pixel ramp, which blend mixes with the colour already there.
 */
#include "toolkit/painter.h"

#include <algorithm>
#include <cmath>

namespace tk::paint {

namespace {

// The pixels of r that lie inside clip and the target.
Rect area(const Picture& target, const Rect& clip, const Rect& r) {
    return r.intersected(clip).intersected(target.rect());
}

// Coverage of a pixel whose centre lies at signed distance d from an edge
// (negative inside): a one-pixel ramp across the edge.
int coverageAt(double d) { return int(std::lround(std::clamp(0.5 - d, 0.0, 1.0) * 255)); }

// Pixels whose centres lie within reach of the bounds of a shape.
Rect bounds(double left, double top, double right, double bottom) {
    // One spare pixel on each side reaches the ramp pixels just outside fractional bounds; for
    // example, a left of 2.3 gives a first column of 1.
    const int l = int(std::floor(left)) - 1;
    const int t = int(std::floor(top)) - 1;
    const int r = int(std::ceil(right)) + 1;
    const int b = int(std::ceil(bottom)) + 1;
    return Rect(l, t, r - l, b - t);
}

}  // namespace

void blend(std::uint32_t& pixel, Color color, int coverage) {
    // No coverage leaves the pixel as it is, and full coverage writes the colour's pixel with no
    // mixing.
    if (coverage <= 0) return;
    if (coverage >= 255) {
        pixel = color.pixel();
        return;
    }
    const auto mix = [coverage](std::uint32_t under, int over) {
        // Rounded division: under 0, over 255 and coverage 128 give (32640 + 127) / 255 = 128.
        return std::uint32_t((int(under) * (255 - coverage) + over * coverage + 127) / 255);
    };
    const std::uint32_t r = mix((pixel >> 16) & 0xff, color.red);
    const std::uint32_t g = mix((pixel >> 8) & 0xff, color.green);
    const std::uint32_t b = mix(pixel & 0xff, color.blue);
    pixel = 0xff000000u | r << 16 | g << 8 | b;
}

void fillRect(Picture& target, const Rect& clip, const Rect& r, Color color) {
    const Rect a = area(target, clip, r);
    const std::uint32_t value = color.pixel();
    for (int y = a.top(); y <= a.bottom(); ++y) {
        std::fill_n(target.row(y) + a.left(), a.width(), value);
    }
}

void edge(Picture& target, const Rect& clip, const Rect& r, int width, Color topLeft,
          Color bottomRight) {
    if (r.isEmpty() || width <= 0) return;
    // The width is capped at the shorter side; a 10x4 rectangle with width 6 uses 4.
    const int w = std::min({width, r.width(), r.height()});
    // Bottom and right first: the top and left sides own the corners they share.
    fillRect(target, clip, Rect(r.left(), r.bottom() + 1 - w, r.width(), w), bottomRight);
    fillRect(target, clip, Rect(r.right() + 1 - w, r.top(), w, r.height()), bottomRight);
    fillRect(target, clip, Rect(r.left(), r.top(), r.width(), w), topLeft);
    // The left strip stops w rows above the bottom, so the bottom-left corner keeps the bottom
    // colour, while the top strip, drawn after the right one, takes the top-right corner.
    fillRect(target, clip, Rect(r.left(), r.top(), w, r.height() - w), topLeft);
}

void roundRect(Picture& target, const Rect& clip, const RectF& r, double radius, Color color) {
    const double w = r.right - r.left;
    const double h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // The radius is capped at half the shorter side, so a 20x10 shape asked for radius 8 uses 5
    // and comes out as a pill.
    const double rad = std::clamp(radius, 0.0, std::min(w, h) / 2);
    const double cx = (r.left + r.right) / 2;
    const double cy = (r.top + r.bottom) / 2;
    const double innerX = w / 2 - rad;
    const double innerY = h / 2 - rad;
    const Rect a = area(target, clip, bounds(r.left, r.top, r.right, r.bottom));
    for (int y = a.top(); y <= a.bottom(); ++y) {
        std::uint32_t* row = target.row(y);
        const double dy = std::abs(y + 0.5 - cy) - innerY;
        for (int x = a.left(); x <= a.right(); ++x) {
            // dx and dy measure how far the centre lies past the inner rectangle. The outside part
            // is the distance to that rectangle, the inside part is negative within it, and
            // subtracting rad rounds the corners. With w = 10 and rad = 0, a centre 5.5 from cx
            // gives d = 0.5 and no coverage, and one at 4.5 gives d = -0.5 and full coverage.
            const double dx = std::abs(x + 0.5 - cx) - innerX;
            const double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
            const double inside = std::min(std::max(dx, dy), 0.0);
            blend(row[x], color, coverageAt(outside + inside - rad));
        }
    }
}

void line(Picture& target, const Rect& clip, PointF from, PointF to, double width, Color color) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // Along the line and across it, as unit vectors; a dot stands square.
    const double ux = length > 0 ? (to.x - from.x) / length : 1;
    const double uy = length > 0 ? (to.y - from.y) / length : 0;
    const double half = width / 2;
    const double mx = (from.x + to.x) / 2;
    const double my = (from.y + to.y) / 2;
    const double reach = length / 2 + half;
    const Rect a = area(target, clip,
                        bounds(std::min(from.x, to.x) - half, std::min(from.y, to.y) - half,
                               std::max(from.x, to.x) + half, std::max(from.y, to.y) + half));
    for (int y = a.top(); y <= a.bottom(); ++y) {
        std::uint32_t* row = target.row(y);
        for (int x = a.left(); x <= a.right(); ++x) {
            const double px = x + 0.5 - mx;
            const double py = y + 0.5 - my;
            // along is the distance past the half length extended by half the width, and across is
            // the distance past half the width; their maximum outlines a rectangle with square
            // ends. For a width-2 line from (0.5,5.5) to (10.5,5.5), reach is 6, so the pixel
            // centred at (11.5,5.5) has along 0 and coverage 128.
            const double along = std::abs(px * ux + py * uy) - reach;
            const double across = std::abs(py * ux - px * uy) - half;
            blend(row[x], color, coverageAt(std::max(along, across)));
        }
    }
}

}  // namespace tk::paint
