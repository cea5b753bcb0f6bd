/*
 * Draws a source picture scaled onto a placed rectangle of a target, one clipped rectangle at a
 * time, blending the four source pixels around each target pixel's centre. At equal sizes pixels
 * are copied instead. sourceRectFor tells a caller which source pixels a clip needs, so drawScaled
 * can be handed just that part. Both map target pixels to source coordinates through sourceAt.
 */
#include "toolkit/scaling_sampler.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// The source coordinate under the centre of target pixel i of a placed
// span; sample centres sit at .5.
double sourceAt(int i, int placedStart, int placedLength, int fullLength) {
    // Maps centre to centre. For example, enlarging 100 to 200, target pixel 0 gives 0.5 * 100 /
    // 200 - 0.5 = -0.25.
    return (i - placedStart + 0.5) * fullLength / placedLength - 0.5;
}

}  // namespace

Rect sourceRectFor(const Rect& clip, Size full, const Rect& placed) {
    const Rect c = clip.intersected(placed);
    if (c.isEmpty() || full.isEmpty()) return {};
    const auto span = [](int from, int to, int start, int length, int fullLength) {
        const double a = sourceAt(from, start, length, fullLength);
        const double b = sourceAt(to, start, length, fullLength);
        // Adds one pixel of margin beyond the x0 and x0 + 1 that the blend reads, and clamps so
        // the range stays inside the source.
        const int lo = std::clamp(int(std::floor(a)) - 1, 0, fullLength - 1);
        const int hi = std::clamp(int(std::ceil(b)) + 1, 0, fullLength - 1);
        return std::pair{lo, hi};
    };
    const auto [l, r] = span(c.left(), c.right(), placed.left(), placed.width(), full.width);
    const auto [t, b] = span(c.top(), c.bottom(), placed.top(), placed.height(), full.height);
    return Rect(l, t, r - l + 1, b - t + 1);
}

void drawScaled(Picture& target, const Rect& clip, const Picture& part, Point partOrigin, Size full,
                const Rect& placed) {
    const Rect c = clip.intersected(placed).intersected(target.rect());
    // Nothing is drawn for an empty clip, a null part or an empty source.
    if (c.isEmpty() || part.isNull() || full.isEmpty()) return;
    const bool sameSize = placed.size() == full;
    const auto read = [&](int x, int y) {
        // Clamping to the full source first repeats its edge pixels; clamping to the part then
        // keeps every read inside it.
        x = std::clamp(x, 0, full.width - 1) - partOrigin.x;
        y = std::clamp(y, 0, full.height - 1) - partOrigin.y;
        x = std::clamp(x, 0, part.width() - 1);
        y = std::clamp(y, 0, part.height() - 1);
        return part.pixel(x, y);
    };
    for (int y = c.top(); y <= c.bottom(); ++y) {
        std::uint32_t* row = target.row(y);
        if (sameSize) {
            const int sy = y - placed.top();
            for (int x = c.left(); x <= c.right(); ++x) row[x] = read(x - placed.left(), sy);
            continue;
        }
        const double v = sourceAt(y, placed.top(), placed.height(), full.height);
        const int y0 = int(std::floor(v));
        // Works in 256ths. At v = -0.25, y0 = -1 and wy = 192, and both rows read clamp to row 0.
        const int wy = int(std::lround((v - y0) * 256));
        for (int x = c.left(); x <= c.right(); ++x) {
            const double u = sourceAt(x, placed.left(), placed.width(), full.width);
            const int x0 = int(std::floor(u));
            const int wx = int(std::lround((u - x0) * 256));
            const std::uint32_t p00 = read(x0, y0), p10 = read(x0 + 1, y0);
            const std::uint32_t p01 = read(x0, y0 + 1), p11 = read(x0 + 1, y0 + 1);
            std::uint32_t out = 0xff000000u;
            // Blends the channels at shifts 0, 8 and 16; the alpha byte stays ff from out's start
            // value.
            for (int shift = 0; shift <= 16; shift += 8) {
                const auto ch = [shift](std::uint32_t p) { return int((p >> shift) & 0xff); };
                const int top = ch(p00) * (256 - wx) + ch(p10) * wx;
                const int bottom = ch(p01) * (256 - wx) + ch(p11) * wx;
                // Two weighted sums scale the result by 65536, so adding 1 << 15 before shifting
                // by 16 rounds to nearest.
                const int value = (top * (256 - wy) + bottom * wy + (1 << 15)) >> 16;
                out |= std::uint32_t(std::clamp(value, 0, 255)) << shift;
            }
            row[x] = out;
        }
    }
}

}  // namespace tk
