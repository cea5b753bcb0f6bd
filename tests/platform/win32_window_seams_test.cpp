// The arithmetic and tables of the Windows window backend that need no
// window: the keys a form hears, where a framed window goes on the work
// area, and which entries of the system's font list belong to a family.
#include <gtest/gtest.h>

#include "toolkit/win32/font_names.h"
#include "toolkit/win32/keys.h"
#include "toolkit/win32/placement.h"

namespace {

using tk::Key;
using tk::Rect;
using tk::Size;
using tk::win32::centredInArea;
using tk::win32::keptInArea;
using tk::win32::keyFromVirtualKey;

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
