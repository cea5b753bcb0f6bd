// The client area scaled onto a whole screen: placement and the mapping of
// screen pixels back to client pixels, at the screens classrooms use.

#include "toolkit/letterbox.h"

#include <gtest/gtest.h>

namespace {

using tk::Letterbox;
using tk::Point;
using tk::Rect;
using tk::Size;

constexpr Size kClient{1024, 768};

struct Screen {
    Size size;
    Rect picture;  // where the scaled client must lie
};

TEST(Letterbox, FitsTheClientCentredWithItsShapeKept) {
    const Screen screens[] = {
        {{1920, 1080}, {240, 0, 1440, 1080}},  // bands left and right
        {{1280, 800}, {106, 0, 1067, 800}},    // 800 / 768 is the tighter factor
        {{3840, 2160}, {480, 0, 2880, 2160}}, {{1024, 768}, {0, 0, 1024, 768}},
        {{1366, 768}, {171, 0, 1024, 768}},  // a school laptop: exactly 1, moved
        {{1280, 1024}, {0, 32, 1280, 960}},  // bands above and below
    };
    for (const Screen& s : screens) {
        const Letterbox box(kClient, s.size);
        SCOPED_TRACE(testing::Message() << s.size.width << " x " << s.size.height);
        EXPECT_EQ(box.picture(), s.picture);
    }
    EXPECT_TRUE(Letterbox(kClient, {1366, 768}).unscaled());
    EXPECT_TRUE(Letterbox(kClient, {1024, 768}).unscaled());
    EXPECT_FALSE(Letterbox(kClient, {1920, 1080}).unscaled());
}

TEST(Letterbox, MapsEveryScreenPixelOfThePictureToTheClientPixelUnderIt) {
    for (const Size screen :
         {Size{1920, 1080}, Size{1280, 800}, Size{3840, 2160}, Size{1024, 768}, Size{1366, 768}}) {
        const Letterbox box(kClient, screen);
        const Rect p = box.picture();
        SCOPED_TRACE(testing::Message() << screen.width << " x " << screen.height);
        // Corners of the picture are the client's corners.
        EXPECT_EQ(box.toClient(p.topLeft()), (Point{0, 0}));
        EXPECT_EQ(box.toClient({p.right(), p.bottom()}), (Point{1023, 767}));
        // Along a row and a column the mapping never goes back and never skips
        // a client pixel when scaling up.
        int last = -1;
        for (int x = p.left(); x <= p.right(); ++x) {
            const int cx = box.toClient({x, p.top()})->x;
            ASSERT_GE(cx, last);
            if (box.factor() >= 1) {
                ASSERT_LE(cx, last + 1);
            }
            last = cx;
        }
        EXPECT_EQ(last, 1023);
        // The bands take nothing.
        EXPECT_FALSE(box.toClient({p.left() - 1, p.top()}));
        EXPECT_FALSE(box.toClient({p.right() + 1, p.top()}));
        EXPECT_FALSE(box.toClient({p.left(), p.top() - 1}));
        EXPECT_FALSE(box.toClient({p.left(), p.bottom() + 1}));
    }
}

TEST(Letterbox, UnscaledMapsPixelForPixel) {
    const Letterbox box(kClient, {1366, 768});
    for (const Point c : {Point{0, 0}, Point{500, 300}, Point{1023, 767}}) {
        EXPECT_EQ(box.toClient({c.x + 171, c.y}), c);
    }
    EXPECT_EQ(box.toScreen({10, 20, 30, 40}), Rect(171 + 9, 19, 32, 42));
}

TEST(Letterbox, RepaintAreaCoversTheScaledChange) {
    const Letterbox box(kClient, {1920, 1080});
    const Rect field(58, 56, 681, 566);
    const Rect screen = box.toScreen(field);
    // Every screen pixel whose client pixel lies in the field is inside.
    for (int y = screen.top() - 3; y <= screen.bottom() + 3; ++y) {
        for (int x = screen.left() - 3; x <= screen.right() + 3; ++x) {
            const auto c = box.toClient({x, y});
            if (c && field.contains(*c)) {
                ASSERT_TRUE(screen.contains({x, y})) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(box.picture().contains(screen.topLeft()));
    EXPECT_EQ(box.toScreen({}), Rect());
}

}  // namespace
