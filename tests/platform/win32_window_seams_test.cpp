// The arithmetic and tables of the Windows window backend that need no
// window: the keys a form hears, which pixels a full-screen repaint
// rescales, where a framed window goes on the work area, and which entries
// of the system's font list belong to a family.
#include <gtest/gtest.h>

#include "toolkit/win32/font_names.h"
#include "toolkit/win32/keys.h"
#include "toolkit/win32/placement.h"
#include "toolkit/win32/scaling.h"

namespace {

using tk::Key;
using tk::Letterbox;
using tk::Rect;
using tk::Size;
using tk::win32::centredInArea;
using tk::win32::clientRectFor;
using tk::win32::keptInArea;
using tk::win32::keyFromVirtualKey;
using tk::win32::screenRectOf;

TEST(Win32Keys, VirtualKeysBecomeTheFormsKeys) {
    const std::pair<WPARAM, Key> cases[] = {
        {VK_RETURN, Key::Enter},  {VK_SPACE, Key::Space}, {VK_NEXT, Key::PageDown},
        {VK_PRIOR, Key::PageUp},  {VK_LEFT, Key::Left},   {VK_RIGHT, Key::Right},
        {VK_ESCAPE, Key::Escape}, {VK_F11, Key::F11},     {VK_UP, Key::Other},
        {VK_DOWN, Key::Other},    {VK_F10, Key::Other},   {'A', Key::Other},
        {VK_TAB, Key::Other},     {VK_HOME, Key::Other},
    };
    for (const auto& [vk, key] : cases) EXPECT_EQ(keyFromVirtualKey(vk), key) << vk;
}

struct Screen {
    Size client;
    Size screen;
};

const Screen kScreens[] = {
    {{1024, 768}, {1920, 1080}},  // wider: bands left and right
    {{1024, 768}, {1280, 1024}},  // taller: bands above and below
    {{1024, 768}, {1024, 768}},   // pixel for pixel
    {{1024, 768}, {800, 600}},    // smaller than the client
    {{640, 480}, {2560, 1440}},
};

// Screen rectangles all over the picture and its edges.
std::vector<Rect> probes(const Letterbox& box) {
    const Rect p = box.picture();
    return {p,
            Rect(p.left(), p.top(), 1, 1),
            Rect(p.right(), p.bottom(), 1, 1),
            Rect(p.left() + p.width() / 3, p.top() + p.height() / 4, 37, 11),
            Rect(p.left() - 5, p.top() - 5, 20, 20),
            Rect(p.left() + p.width() / 2, p.top() + 1, 3, p.height())};
}

TEST(Win32FullScreenScaling, TheClientPartForARepaintCoversItOnTheScreen) {
    for (const Screen& s : kScreens) {
        const Letterbox box(s.client, s.screen);
        for (const Rect& probe : probes(box)) {
            const Rect shown = probe.intersected(box.picture());
            const Rect source = clientRectFor(box, probe);
            ASSERT_FALSE(source.isEmpty());
            // Inside the client, and once scaled back it holds every repainted pixel.
            EXPECT_EQ(source, source.intersected(Rect(tk::Point{0, 0}, s.client)));
            EXPECT_EQ(screenRectOf(box, source).intersected(shown), shown)
                << s.screen.width << "x" << s.screen.height << " " << probe.left() << ","
                << probe.top();
        }
    }
}

TEST(Win32FullScreenScaling, TheBandsNeedNoClientPixels) {
    const Letterbox box({1024, 768}, {1920, 1080});
    EXPECT_TRUE(clientRectFor(box, Rect(0, 0, box.picture().left(), 1080)).isEmpty());
    EXPECT_TRUE(clientRectFor(box, Rect(1919, 0, 1, 1080)).isEmpty());
}

TEST(Win32FullScreenScaling, TheWholeClientFillsThePicture) {
    for (const Screen& s : kScreens) {
        const Letterbox box(s.client, s.screen);
        EXPECT_EQ(screenRectOf(box, Rect(tk::Point{0, 0}, s.client)), box.picture());
    }
}

TEST(Win32FullScreenScaling, ASmallChangeRescalesOnlyNearby) {
    const Letterbox box({1024, 768}, {1920, 1080});
    // The runner's step: a 70 x 121 sprite moved 16 pixels.
    const Rect change(300, 400, 86, 121);
    const Rect onScreen = box.toScreen(change);
    const Rect source = clientRectFor(box, onScreen);
    EXPECT_TRUE(source.intersected(change) == change);
    // A few pixels to spare on each side, for the blending at the edges.
    constexpr int kSpare = 3;
    EXPECT_LE(source.width(), change.width() + 2 * kSpare);
    EXPECT_LE(source.height(), change.height() + 2 * kSpare);
}

// A work area with a taskbar at the bottom of a 1280 x 720 screen, and one
// whose origin is not the screen's.
constexpr Rect kWork(0, 0, 1280, 680);
constexpr Rect kOffsetWork(100, 40, 1280, 680);

TEST(Win32WindowPlacement, AFrameIsCentredWithItsTitleBarOnTheWorkArea) {
    struct Case {
        Size frame;
        Rect area;
        tk::Point expected;
    };
    const Case cases[] = {
        {{640, 480}, kWork, {320, 100}},
        {{640, 480}, kOffsetWork, {420, 140}},
        // The main window framed, taller than the area: its top at the area's top.
        {{1030, 797}, kWork, {125, 0}},
        {{1030, 797}, kOffsetWork, {225, 40}},
        // Wider and taller: the left and top edges at the area's.
        {{1400, 900}, kWork, {0, 0}},
        {{1280, 680}, kWork, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centredInArea(c.frame, c.area), c.expected)
            << c.frame.width << "x" << c.frame.height << " in " << c.area.left() << ","
            << c.area.top();
    }
}

TEST(Win32WindowPlacement, AFrameOffTheWorkAreaMovesOnAsLittleAsNeeded) {
    struct Case {
        Rect frame;
        tk::Point expected;
    };
    const Case cases[] = {
        {Rect(100, 50, 640, 480), {100, 50}},     // inside: stays
        {Rect(125, -58, 1030, 797), {125, 0}},    // centred above the top
        {Rect(-300, 100, 640, 480), {0, 100}},    // off to the left
        {Rect(1000, 400, 640, 480), {640, 200}},  // off to the right and below
        {Rect(-50, -50, 1400, 900), {0, 0}},      // larger than the area
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keptInArea(c.frame, kWork), c.expected)
            << c.frame.left() << "," << c.frame.top() << " " << c.frame.width() << "x"
            << c.frame.height();
    }
}

// Value names as Korean and English Windows list their fonts.
TEST(Win32SystemFonts, AFontListEntryNamesTheFacesItHolds) {
    struct Case {
        std::u16string_view entry;
        std::u16string_view family;
        bool names;
    };
    const Case cases[] = {
        {u"굴림 & 굴림체 & 돋움 & 돋움체 (TrueType)", u"굴림", true},
        {u"굴림 & 굴림체 & 돋움 & 돋움체 (TrueType)", u"돋움체", true},
        {u"Gulim & GulimChe & Dotum & DotumChe (TrueType)", u"gulim", true},
        {u"Malgun Gothic (TrueType)", u"Malgun Gothic", true},
        {u"Malgun Gothic Bold (TrueType)", u"Malgun Gothic", true},
        {u"NanumGothic Bold Italic (OpenType)", u"NanumGothic", true},
        {u"HYGothic-Extra", u"HYGothic-Extra", true},
        // Another family that starts with the same name, or a weight that
        // is a family of its own.
        {u"Malgun Gothic Semilight (TrueType)", u"Malgun Gothic", false},
        {u"NanumGothicCoding (TrueType)", u"NanumGothic", false},
        {u"굴림체 (TrueType)", u"굴림", false},
        {u"Tahoma (TrueType)", u"", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(tk::win32::namesFamily(cases[i].entry, cases[i].family), cases[i].names)
            << "case " << i;
    }
}

TEST(Win32SystemFonts, TheKoreanFacesAreLookedUpByTheirNamesInBothLanguages) {
    using tk::win32::familyNames;
    EXPECT_EQ(familyNames(u"굴림"), (std::vector<tk::Text>{u"굴림", u"Gulim"}));
    EXPECT_EQ(familyNames(u"Gulim"), (std::vector<tk::Text>{u"Gulim", u"굴림"}));
    EXPECT_EQ(familyNames(u"HY견고딕"), (std::vector<tk::Text>{u"HY견고딕", u"HYGothic-Extra"}));
    EXPECT_EQ(familyNames(u"NanumGothic"), std::vector<tk::Text>{u"NanumGothic"});
}

}  // namespace
