#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <random>

#include "toolkit/surface.h"

namespace {

using tk::RasterOp;
using tk::Surface;

// A surface filled with reproducible noise, so every bit pattern occurs.
Surface noise(int w, int h, std::uint32_t seed) {
    Surface s(w, h);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(s.image().scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = gen() | 0xff000000u;
    }
    return s;
}

std::uint32_t px(const Surface& s, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(s.image().constScanLine(y))[x];
}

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

class RasterCopy : public ::testing::TestWithParam<std::tuple<RasterOp, BlitCase>> {};

// Every pixel of the destination is checked against a per-bit model,
// inside and outside the clipped rectangle.
TEST_P(RasterCopy, MatchesPerBitModelAndClipsToBothSurfaces) {
    const auto [op, c] = GetParam();
    const Surface src = noise(70, 121, 1);
    const Surface before = noise(60, 50, 2);
    Surface dst = before;
    dst.image().detach();

    tk::bitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, op);

    for (int y = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x) {
            const int u = x - c.x + c.sx;
            const int v = y - c.y + c.sy;
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && u >= 0 &&
                                u < src.width() && v >= 0 && v < src.height();
            const std::uint32_t want =
                inside ? expected(op, px(src, u, v), px(before, x, y)) : px(before, x, y);
            ASSERT_EQ(px(dst, x, y), want) << c.name << " at " << x << "," << y;
        }
    }
}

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

TEST(RasterCopy, TwoPassMaskedDrawKeepsBackgroundOutsideTheFigure) {
    // Mask black inside a disc, white outside; the figure white outside too.
    Surface mask(40, 40), figure = noise(40, 40, 3);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool in = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 15 * 15;
            mask.image().setPixel(x, y, in ? 0xff000000u : 0xffffffffu);
            if (!in) figure.image().setPixel(x, y, 0xffffffffu);
        }
    }
    const Surface background = noise(64, 64, 4);
    Surface frame = background;
    frame.image().detach();
    tk::bitBlt(frame, 10, -5, 40, 40, mask, 0, 0, RasterOp::Erase);
    tk::bitBlt(frame, 10, -5, 40, 40, figure, 0, 0, RasterOp::Invert);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int u = x - 10, v = y + 5;
            const bool onSheet = u >= 0 && u < 40 && v >= 0 && v < 40;
            const bool inFigure = onSheet && px(mask, u, v) == 0xff000000u;
            ASSERT_EQ(px(frame, x, y), inFigure ? px(figure, u, v) : px(background, x, y))
                << x << "," << y;
        }
    }
}

TEST(Surface, ConvertsPicturesToOpaque32Bit) {
    QImage indexed(4, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 0)});
    indexed.fill(0);
    const Surface s(indexed);
    EXPECT_EQ(s.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(px(s, 2, 1), 0xffff0000u);
}

}  // namespace
