/*
 * Checks bitBlt on Surface against a per-pixel model for the raster operations Copy, Erase and
 * Invert, with clipping against both the destination and the source. It also checks the
 * mask-then-figure two-pass draw and the change record that Surface keeps and hands out through
 * takeChanges. Surfaces are filled with seeded noise so every run repeats exactly. Pixels carry
 * alpha in the top byte, which the model always sets to 0xff. The last tests check that pictures
 * are made opaque, that a new surface is white and that an empty one is null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "toolkit/surface.h"
#include "toolkit/types.h"

namespace {

using tk::RasterOp;
using tk::Surface;

// A surface filled with reproducible noise, so every bit pattern occurs.
Surface noise(int w, int h, std::uint32_t seed) {
    // The top byte is forced to 0xff, so every noise pixel is opaque while the 24 colour bits stay
    // random.
    Surface s(w, h);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = s.pixels().row(y);
        for (int x = 0; x < w; ++x) row[x] = gen() | 0xff000000u;
    }
    return s;
}

std::uint32_t px(const Surface& s, int x, int y) { return s.picture().pixel(x, y); }

// Works on the colour bits only and then forces the alpha to 0xff. For example, Erase with s =
// 0x00ff00ff and d = 0x000000ff gives 0x00ff0000 and so 0xffff0000. Invert is the bitwise XOR.
std::uint32_t expected(RasterOp op, std::uint32_t s, std::uint32_t d) {
    std::uint32_t rgb = 0;
    switch (op) {
        case RasterOp::Copy:
            rgb = s;
            break;
        case RasterOp::Erase:
            rgb = s & ~d;
            break;
        case RasterOp::Invert:
            rgb = s ^ d;
            break;
    }
    return (rgb & 0x00ffffffu) | 0xff000000u;
}

struct BlitCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

// Combines three operations with nine rectangles, giving 27 instances.
class RasterCopy : public ::testing::TestWithParam<std::tuple<RasterOp, BlitCase>> {};

// Every pixel of the destination is checked against a per-bit model,
// inside and outside the clipped rectangle.
TEST_P(RasterCopy, MatchesPerBitModelAndClipsToBothSurfaces) {
    const auto [op, c] = GetParam();
    // The source and destination differ in size, 70 by 121 against 60 by 50, so clipping is tested
    // on each side separately.
    const Surface src = noise(70, 121, 1);
    const Surface before = noise(60, 50, 2);
    Surface dst = before;

    tk::bitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, op);

    for (int y = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x) {
            const int u = x - c.x + c.sx;
            const int v = y - c.y + c.sy;
            // A pixel changes only if it lies in the destination rectangle and its mapped source
            // pixel (u, v) lies inside the source. For "negative source origin", destination x 4
            // to 8 map to u -5 to -1 and must stay as before.
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && u >= 0 &&
                                u < src.width() && v >= 0 && v < src.height();
            const std::uint32_t want =
                inside ? expected(op, px(src, u, v), px(before, x, y)) : px(before, x, y);
            ASSERT_EQ(px(dst, x, y), want) << c.name << " at " << x << "," << y;
        }
    }
}

// For example, "above the top edge" has y = -12 and h = 30, so only destination rows 0 to 17
// change, taken from source rows 12 to 29. "empty" has width 0 and must change nothing.
const BlitCase kCases[] = {
    {"inside", 5, 7, 20, 30, 3, 4},
    {"whole source over the edge", 10, 10, 70, 121, 0, 0},
    {"above the top edge", 12, -12, 40, 30, 0, 0},
    {"left of the left edge", -9, 3, 30, 20, 2, 50},
    {"past the right and bottom", 50, 40, 30, 30, 0, 0},
    {"source rectangle past the source", 0, 0, 30, 30, 60, 110},
    {"negative source origin", 4, 4, 20, 20, -5, -6},
    {"entirely outside", 100, 100, 10, 10, 0, 0},
    {"empty", 3, 3, 0, 5, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(AllOps, RasterCopy,
                         ::testing::Combine(::testing::Values(RasterOp::Copy, RasterOp::Erase,
                                                              RasterOp::Invert),
                                            ::testing::ValuesIn(kCases)));

// Erase with the mask gives 0 where the mask is black and the inverted background (~d) where it is
// white. Invert with the figure then gives the figure inside the disc, since figure ^ 0 is the
// figure, and the background outside, since white ^ ~d is d.
TEST(RasterCopy, TwoPassMaskedDrawKeepsBackgroundOutsideTheFigure) {
    // Mask black inside a disc, white outside; the figure white outside too.
    Surface mask(40, 40), figure = noise(40, 40, 3);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool in = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 15 * 15;
            mask.pixels().setPixel(x, y, in ? 0xff000000u : 0xffffffffu);
            if (!in) figure.pixels().setPixel(x, y, 0xffffffffu);
        }
    }
    const Surface background = noise(64, 64, 4);
    Surface frame = background;
    tk::bitBlt(frame, 10, -5, 40, 40, mask, 0, 0, RasterOp::Erase);
    tk::bitBlt(frame, 10, -5, 40, 40, figure, 0, 0, RasterOp::Invert);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The sheet is drawn at (10, -5), so frame pixel (x, y) shows sheet pixel (x - 10, y +
            // 5), and the top five sheet rows are clipped.
            const int u = x - 10, v = y + 5;
            const bool onSheet = u >= 0 && u < 40 && v >= 0 && v < 40;
            const bool inFigure = onSheet && px(mask, u, v) == 0xff000000u;
            ASSERT_EQ(px(frame, x, y), inFigure ? px(figure, u, v) : px(background, x, y))
                << x << "," << y;
        }
    }
}

// The plain meaning of a rectangle copy, on a copy of the pixels.
void modelBlit(tk::Picture& dst, int x, int y, int w, int h, const tk::Picture& src, int sx, int sy,
               RasterOp op) {
    // Each pixel is read and written on its own and skipped if it falls outside either picture.
    // The order of visits therefore cannot change the result.
    for (int v = 0; v < h; ++v) {
        for (int u = 0; u < w; ++u) {
            const int dx = x + u, dy = y + v, ux = sx + u, uy = sy + v;
            if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
            if (ux < 0 || uy < 0 || ux >= src.width() || uy >= src.height()) continue;
            dst.setPixel(dx, dy, expected(op, src.pixel(ux, uy), dst.pixel(dx, dy)));
        }
    }
}

// Whole copies between surfaces that were written since their last copy
// touch only the written parts; whatever the history, every surface must
// equal what plain copies give, and a screen repainted only where a surface
// reports changes must equal the surface.
TEST(Surface, RepeatedWholeCopiesAndReportedChangesMatchPlainCopies) {
    constexpr int kW = 90, kH = 70;
    const Surface sprite = noise(30, 25, 7);
    // Runs 40 seeds of 300 random steps each, and every step is checked at once.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 gen(seed);
        auto pick = [&](int n) { return int(gen() % std::uint32_t(n)); };
        // 0 is the background, 1 the buffer, 2 the visible field.
        std::array<Surface, 3> s{noise(kW, kH, seed), noise(kW, kH, seed + 100),
                                 noise(kW, kH, seed + 200)};
        std::array<tk::Picture, 3> model;
        for (int i = 0; i < 3; ++i) model[std::size_t(i)] = s[std::size_t(i)].picture();
        tk::Picture screen = model[2];
        // Drops any changes recorded so far, so screen, which starts equal to the field, follows
        // only the changes reported from here on.
        s[2].takeChanges();
        for (int step = 0; step < 300; ++step) {
            // Values 0 to 2 make whole copies (background to buffer, buffer to field, or a random
            // pair), 3 to 7 a sprite pass, 8 a pixel write and 9 a new picture.
            const int what = pick(10);
            if (what < 3) {  // a whole copy, mostly along the frame's path
                const int from = what == 0 ? 0 : what == 1 ? 1 : pick(3);
                int to = what == 0 ? 1 : what == 1 ? 2 : pick(3);
                // A copy onto itself is avoided by moving on to the next surface.
                if (to == from) to = (from + 1) % 3;
                tk::bitBlt(s[std::size_t(to)], 0, 0, kW, kH, s[std::size_t(from)], 0, 0,
                           RasterOp::Copy);
                modelBlit(model[std::size_t(to)], 0, 0, kW, kH, model[std::size_t(from)], 0, 0,
                          RasterOp::Copy);
            } else if (what < 8) {  // a sprite pass anywhere, partly outside too
                const int to = pick(3);
                const auto op = std::array{RasterOp::Copy, RasterOp::Erase,
                                           RasterOp::Invert}[std::size_t(pick(3))];
                // x runs from -30 to kW - 1, so the 30 by 25 sprite can hang off any side of the
                // surface.
                const int x = pick(kW + 30) - 30, y = pick(kH + 25) - 25;
                // Bursts overflow the record of writes now and then.
                const int repeats = pick(20) == 0 ? 120 : 1;
                for (int r = 0; r < repeats; ++r) {
                    tk::bitBlt(s[std::size_t(to)], x, y, 30, 25, sprite, 0, 0, op);
                    modelBlit(model[std::size_t(to)], x, y, 30, 25, sprite.picture(), 0, 0, op);
                }
            } else if (what == 8) {  // direct pixel access
                const int to = pick(3);
                s[std::size_t(to)].pixels().setPixel(pick(kW), pick(kH), 0xff123456u);
                // The model is taken over from the surface after the pixel write. The later copies
                // and the reported changes must still account for that pixel.
                model[std::size_t(to)] = s[std::size_t(to)].picture();
            } else {  // a surface given another picture
                const int to = pick(3);
                s[std::size_t(to)] = noise(kW, kH, seed * 1000 + std::uint32_t(step));
                model[std::size_t(to)] = s[std::size_t(to)].picture();
            }
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(s[std::size_t(i)].picture() == model[std::size_t(i)])
                    << "surface " << i << ", seed " << seed << ", step " << step;
            }
            // Each reported rectangle is copied row by row from the field into screen. bottom()
            // counts as inside the rectangle, so the row loop runs up to it inclusive.
            for (const tk::Rect& r : s[2].takeChanges()) {
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    std::copy_n(s[2].picture().row(y) + r.left(), r.width(),
                                screen.row(y) + r.left());
                }
            }
            // screen is updated only from reported rectangles, so any change the field failed to
            // report shows up as a difference here.
            ASSERT_TRUE(screen == s[2].picture()) << "seed " << seed << ", step " << step;
        }
    }
}

TEST(Surface, CopyOfAFrameTouchesOnlyWhatChanged) {
    // The frame's path: background to buffer, sprite, buffer to field.
    Surface bg = noise(200, 150, 1), buffer = bg, field = bg;
    const Surface sprite = noise(20, 20, 2);
    for (int tick = 0; tick < 5; ++tick) {
        tk::bitBlt(buffer, 0, 0, 200, 150, bg, 0, 0, RasterOp::Copy);
        tk::bitBlt(buffer, 10 + tick * 5, 30, 20, 20, sprite, 0, 0, RasterOp::Invert);
        // Clearing the record first means only the copy onto the field is counted.
        field.takeChanges();
        tk::bitBlt(field, 0, 0, 200, 150, buffer, 0, 0, RasterOp::Copy);
        int pixels = 0;
        for (const tk::Rect& r : field.takeChanges()) pixels += r.width() * r.height();
        // From tick 1 on, the sprite has moved 5 pixels. The changes must then fit within the old
        // and new 20 by 20 squares, which is at most 800 pixels.
        if (tick > 0) {
            // Where the sprite was and where it is now, no more.
            EXPECT_LE(pixels, 2 * 20 * 20) << "tick " << tick;
        }
    }
    EXPECT_TRUE(buffer.picture() == field.picture());
}

TEST(Surface, MakesPicturesOpaque) {
    // Alpha 0 in the picture must come out as 0xff in the surface, with the colour bits kept.
    const tk::Picture translucent(4, 3, 0x00ff0000u);
    const Surface s(translucent);
    EXPECT_EQ(s.width(), 4);
    EXPECT_EQ(s.height(), 3);
    EXPECT_EQ(px(s, 2, 1), 0xffff0000u);
}

TEST(Surface, NewSurfaceIsWhiteAndEmptyOneIsNull) {
    const Surface s(5, 2);
    // A new surface is filled with opaque white, and a default-constructed one is null.
    EXPECT_EQ(px(s, 4, 1), 0xffffffffu);
    EXPECT_TRUE(Surface().isNull());
}

}  // namespace
