// Smooth picture scaling: pieces that match the whole bit for bit, exact
// copies at the same size, plain colours kept, thin lines kept when
// shrinking, and the reach of a change of the source.

#include "toolkit/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using tk::Picture;
using tk::Point;
using tk::Rect;
using tk::Scaler;
using tk::Size;

constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kBlack = 0xff000000u;
// Where nothing was drawn.
constexpr std::uint32_t kUntouched = 0x12345678u;

// The factors the game's windows are shown at, from half size up.
constexpr double kFactors[] = {0.5, 0.75, 1.0, 1.25, 1.40625, 1.875, 2.0, 3.0};

Picture noise(int w, int h, std::uint32_t seed) {
    Picture p(w, h);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, gen() | kBlack);
    return p;
}

Size times(Size s, double fx, double fy) {
    return {std::max(1, int(std::lround(s.width * fx))),
            std::max(1, int(std::lround(s.height * fy)))};
}

int channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xffu); }

// Every pair of factors: the same on both axes, and mixed.
std::vector<std::pair<double, double>> factorPairs() {
    std::vector<std::pair<double, double>> pairs;
    for (double f : kFactors) pairs.emplace_back(f, f);
    pairs.emplace_back(0.5, 2.0);
    pairs.emplace_back(1.40625, 1.0);
    pairs.emplace_back(1.0, 0.75);
    return pairs;
}

// Cuts r into pieces, across or down at random, until they are small.
void partition(const Rect& r, std::mt19937& gen, std::vector<Rect>& out) {
    if (r.width() * r.height() <= 40 || (r.width() < 2 && r.height() < 2)) {
        out.push_back(r);
        return;
    }
    const bool across = r.width() >= 2 && (r.height() < 2 || gen() % 2 == 0);
    if (across) {
        const int cut = 1 + int(gen() % unsigned(r.width() - 1));
        partition(Rect(r.left(), r.top(), cut, r.height()), gen, out);
        partition(Rect(r.left() + cut, r.top(), r.width() - cut, r.height()), gen, out);
    } else {
        const int cut = 1 + int(gen() % unsigned(r.height() - 1));
        partition(Rect(r.left(), r.top(), r.width(), cut), gen, out);
        partition(Rect(r.left(), r.top() + cut, r.width(), r.height() - cut), gen, out);
    }
}

TEST(Scaler, PiecesMatchTheWholeBitForBit) {
    const Picture src = noise(37, 29, 1);
    std::mt19937 gen(7);
    for (const auto& [fx, fy] : factorPairs()) {
        const Scaler scaler(src.size(), times(src.size(), fx, fy));
        SCOPED_TRACE(testing::Message() << fx << " x " << fy);
        const Picture whole = scaler.scale(src);
        ASSERT_EQ(whole.size(), scaler.scaled());

        // Pieces that tile the scaled picture, placed away from the corner
        // of a larger picture.
        const Point at{5, 3};
        Picture pieced(whole.width() + 9, whole.height() + 7, kUntouched);
        std::vector<Rect> pieces;
        partition(Rect(at, whole.size()), gen, pieces);
        for (const Rect& piece : pieces) scaler.scaleInto(pieced, piece, src, at);
        EXPECT_EQ(pieced.copy(Rect(at, whole.size())), whole);

        // Single rectangles anywhere, over the edges too; nothing outside
        // them or outside the picture is drawn.
        for (int i = 0; i < 30; ++i) {
            const Rect r(int(gen() % 40) - 10, int(gen() % 40) - 10, int(gen() % 30),
                         int(gen() % 30));
            Picture part(whole.width() + 4, whole.height() + 4, kUntouched);
            const Point origin{-2, 3};
            scaler.scaleInto(part, r, src, origin);
            const Rect drawn = r.intersected(part.rect()).intersected(Rect(origin, whole.size()));
            for (int y = 0; y < part.height(); ++y) {
                for (int x = 0; x < part.width(); ++x) {
                    const std::uint32_t want = drawn.contains({x, y})
                                                   ? whole.pixel(x - origin.x, y - origin.y)
                                                   : kUntouched;
                    ASSERT_EQ(part.pixel(x, y), want) << "at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(Scaler, TheSameSizeIsAnExactOpaqueCopy) {
    Picture src = noise(23, 17, 2);
    const Picture opaque = src;
    src.setPixel(4, 5, src.pixel(4, 5) & 0x00ffffffu);  // alpha is not kept
    EXPECT_EQ(tk::scaled(src, src.size()), opaque);
    // One axis at the same size copies along it: a column stays a column.
    const Picture taller = tk::scaled(opaque, {23, 40});
    for (int y = 0; y < taller.height(); ++y) {
        for (int x = 0; x < taller.width(); ++x) {
            ASSERT_EQ(taller.pixel(x, y) & kBlack, kBlack);
        }
    }
    Picture column(1, 9);
    for (int y = 0; y < 9; ++y) column.setPixel(0, y, tk::Color(y * 20, 255 - y, 7).pixel());
    const Picture wide = tk::scaled(column, {5, 9});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(wide.pixel(x, y), column.pixel(0, y));
}

TEST(Scaler, APlainColourStaysExactlyThatColourEverywhere) {
    const std::uint32_t colours[] = {kWhite, kBlack, 0xff808080u, 0xff01fe7fu, 0xffc0ffeeu};
    for (const auto& [fx, fy] : factorPairs()) {
        for (std::uint32_t colour : colours) {
            const Picture src(19, 13, colour);
            const Picture out = tk::scaled(src, times(src.size(), fx, fy));
            SCOPED_TRACE(testing::Message() << fx << " x " << fy << " " << std::hex << colour);
            EXPECT_EQ(out, Picture(out.width(), out.height(), colour));
        }
    }
}

// The darkest line of p, down (columns) or across (rows): how light its
// lightest pixel is.
int darkestLine(const Picture& p, bool down) {
    const int lines = down ? p.width() : p.height();
    const int along = down ? p.height() : p.width();
    int darkest = 255;
    for (int i = 0; i < lines; ++i) {
        int lightest = 0;
        for (int j = 0; j < along; ++j) {
            lightest = std::max(lightest, channel(down ? p.pixel(i, j) : p.pixel(j, i), 8));
        }
        darkest = std::min(darkest, lightest);
    }
    return darkest;
}

TEST(Scaler, AThinLineStaysVisibleWhenShrunk) {
    struct Case {
        double factor;
        int darkest;  // the least dark its darkest line may be
    };
    // At half size a one-pixel line falls on one pixel, half dark; at
    // other factors it may be shared by two pixels, each less dark.
    const Case cases[] = {{0.5, 128}, {0.75, 160}, {0.6, 190}, {0.9, 150}};
    for (const Case& c : cases) {
        for (int at = 10; at < 14; ++at) {
            for (bool down : {true, false}) {
                Picture lined(32, 24, kWhite);
                for (int j = 0; j < (down ? 24 : 32); ++j) {
                    lined.setPixel(down ? at : j, down ? j : at, kBlack);
                }
                const Picture out = tk::scaled(lined, times(lined.size(), c.factor, c.factor));
                SCOPED_TRACE(testing::Message()
                             << c.factor << (down ? " down" : " across") << " at " << at);
                // Dark all along, and grey, not black.
                const int darkest = darkestLine(out, down);
                EXPECT_LE(darkest, c.darkest);
                EXPECT_GT(darkest, 0);
            }
        }
    }
}

TEST(Scaler, EnlargingKeepsARampSmoothAndInPlace) {
    // A ramp enlarged stays a ramp: never falling, no steps bigger than the
    // source's, and mirrored pictures give mirrored results.
    Picture ramp(16, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) ramp.setPixel(x, y, tk::Color(x * 16, x * 16, x * 16).pixel());
    Picture mirrored(16, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) mirrored.setPixel(15 - x, y, ramp.pixel(x, y));
    for (double f : kFactors) {
        if (f <= 1.0) continue;
        const Size size = times(ramp.size(), f, f);
        const Picture out = tk::scaled(ramp, size);
        const Picture back = tk::scaled(mirrored, size);
        SCOPED_TRACE(testing::Message() << f);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 1; x < size.width; ++x) {
                const int step = channel(out.pixel(x, y), 0) - channel(out.pixel(x - 1, y), 0);
                EXPECT_GE(step, 0) << x;
                EXPECT_LE(step, 16) << x;
            }
            for (int x = 0; x < size.width; ++x) {
                EXPECT_NEAR(channel(out.pixel(x, y), 0),
                            channel(back.pixel(size.width - 1 - x, y), 0), 1)
                    << x;
            }
        }
    }
}

TEST(Scaler, AChangeOfTheSourceReachesOnlyItsAffectedRect) {
    const Picture src = noise(11, 9, 3);
    for (const auto& [fx, fy] : factorPairs()) {
        const Scaler scaler(src.size(), times(src.size(), fx, fy));
        SCOPED_TRACE(testing::Message() << fx << " x " << fy);
        const Picture before = scaler.scale(src);
        for (int sy = 0; sy < src.height(); ++sy) {
            for (int sx = 0; sx < src.width(); ++sx) {
                const Rect affected = scaler.affectedBy(Rect(sx, sy, 1, 1));
                for (std::uint32_t value : {kBlack, kWhite, ~src.pixel(sx, sy) | kBlack}) {
                    Picture changed = src;
                    changed.setPixel(sx, sy, value);
                    const Picture after = scaler.scale(changed);
                    for (int y = 0; y < after.height(); ++y) {
                        for (int x = 0; x < after.width(); ++x) {
                            if (after.pixel(x, y) == before.pixel(x, y)) continue;
                            ASSERT_TRUE(affected.contains({x, y}))
                                << "source " << sx << ", " << sy << " changed " << x << ", " << y;
                        }
                    }
                }
            }
        }
        // A rectangle reaches what its pixels reach together, and no further
        // than its scaled place widened by the filter's reach.
        const Rect r(3, 2, 4, 5);
        Rect together;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                together = together.united(scaler.affectedBy(Rect(x, y, 1, 1)));
        EXPECT_EQ(scaler.affectedBy(r), together);
        const Rect loose =
            Rect(int(std::floor(r.left() * fx)) - 4, int(std::floor(r.top() * fy)) - 4,
                 int(std::ceil(r.width() * fx)) + 9, int(std::ceil(r.height() * fy)) + 9);
        EXPECT_EQ(loose.intersected(scaler.affectedBy(r)), scaler.affectedBy(r));
        EXPECT_EQ(scaler.affectedBy(Rect(-5, -5, 100, 100)), Rect(Point{}, scaler.scaled()));
        EXPECT_TRUE(scaler.affectedBy(Rect(20, 0, 3, 3)).isEmpty());
    }
}

TEST(Scaler, APieceReadsOnlyTheSourcePixelsItNeeds) {
    const Picture src = noise(21, 15, 4);
    std::mt19937 gen(11);
    for (const auto& [fx, fy] : factorPairs()) {
        const Scaler scaler(src.size(), times(src.size(), fx, fy));
        SCOPED_TRACE(testing::Message() << fx << " x " << fy);
        const Picture whole = scaler.scale(src);
        for (int i = 0; i < 20; ++i) {
            const Rect r(int(gen() % unsigned(whole.width())),
                         int(gen() % unsigned(whole.height())), 1 + int(gen() % 12),
                         1 + int(gen() % 12));
            // Everything the piece does not need is scrambled: it must not show.
            const Rect needed = scaler.neededFor(r);
            Picture scrambled = noise(src.width(), src.height(), 100 + i);
            for (int y = needed.top(); y <= needed.bottom(); ++y)
                for (int x = needed.left(); x <= needed.right(); ++x)
                    scrambled.setPixel(x, y, src.pixel(x, y));
            Picture part(whole.width(), whole.height(), kUntouched);
            scaler.scaleInto(part, r, scrambled, Point{});
            const Rect drawn = r.intersected(part.rect());
            EXPECT_EQ(part.copy(drawn), whole.copy(drawn));
        }
    }
}

TEST(Scaler, EmptyOrMismatchedPicturesDrawNothing) {
    const Picture src = noise(8, 8, 5);
    Picture dst(10, 10, kUntouched);
    Scaler(src.size(), {0, 5}).scaleInto(dst, dst.rect(), src, Point{});
    Scaler({7, 8}, {10, 10}).scaleInto(dst, dst.rect(), src, Point{});
    Scaler(src.size(), {10, 10}).scaleInto(dst, Rect(12, 0, 5, 5), src, Point{});
    EXPECT_EQ(dst, Picture(10, 10, kUntouched));
    EXPECT_TRUE(tk::scaled(Picture(), {4, 4}).isNull());
}

}  // namespace
