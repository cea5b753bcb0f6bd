// File formats of the built-in pictures, read from the embedded bytes: the
// sheets must stay lossless and exact, the pictures the sizes the windows
// are laid out for.

#include "assets/decode.h"
#include "assets/embedded.h"
#include "assets/pictures.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

using Bytes = std::span<const unsigned char>;

std::uint32_t le(Bytes b, std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | b[at + std::size_t(i)];
    return v;
}

bool startsWith(Bytes b, std::string_view prefix) {
    return b.size() >= prefix.size() &&
           std::string_view(reinterpret_cast<const char*>(b.data()), prefix.size()) == prefix;
}

std::uint32_t alpha(std::uint32_t pixel) { return pixel >> 24; }
int red(std::uint32_t pixel) { return int(pixel >> 16 & 0xff); }
int green(std::uint32_t pixel) { return int(pixel >> 8 & 0xff); }
int blue(std::uint32_t pixel) { return int(pixel & 0xff); }

// What a JPEG's frame header says: its size and number of colour components.
struct JpegFrame {
    bool found = false;
    tk::Size size;
    int components = 0;
};

JpegFrame jpegFrame(Bytes b) {
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return {};
    std::size_t at = 2;
    while (at + 9 < b.size() && b[at] == 0xff) {
        const unsigned char marker = b[at + 1];
        if (marker >= 0xc0 && marker <= 0xc3) {
            return {true,
                    {int(le(b, at + 7, 1) << 8 | le(b, at + 8, 1)),
                     int(le(b, at + 5, 1) << 8 | le(b, at + 6, 1))},
                    int(b[at + 9])};
        }
        at += 2 + (std::size_t(b[at + 2]) << 8 | b[at + 3]);
    }
    return {};
}

struct JpegCase {
    const char* name;
    Bytes bytes;
    tk::Size size;
};

class JpegTest : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegTest, IsAColourJpegOfItsSize) {
    const JpegFrame frame = jpegFrame(GetParam().bytes);
    ASSERT_TRUE(frame.found) << "a JPEG with a frame header";
    EXPECT_EQ(frame.size, GetParam().size);
    // three components (24 bits), not a grey scale
    EXPECT_EQ(frame.components, 3);
    const tk::Picture decoded = assets::decodePicture(GetParam().bytes);
    EXPECT_EQ(decoded.size(), GetParam().size);
    int notOpaque = 0;
    for (int y = 0; y < decoded.height(); ++y) {
        for (int x = 0; x < decoded.width(); ++x) notOpaque += alpha(decoded.pixel(x, y)) != 0xff;
    }
    EXPECT_EQ(notOpaque, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegTest,
    ::testing::Values(JpegCase{"bg_main", assets::embedded::kBgMainJpg, {1024, 768}},
                      JpegCase{"field", assets::embedded::kFieldJpg, {681, 566}},
                      JpegCase{"panel_answer", assets::embedded::kPanelAnswerJpg, {1024, 768}},
                      JpegCase{"panel_score", assets::embedded::kPanelScoreJpg, {1024, 768}},
                      JpegCase{"panel_hint", assets::embedded::kPanelHintJpg, {640, 480}},
                      JpegCase{"title", assets::embedded::kTitleJpg, {640, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureLoader, LoadersReturnTheEmbeddedPictures) {
    EXPECT_EQ(assets::mainBackground().size(), assets::kMainBackgroundSize);
    EXPECT_EQ(assets::fieldPicture().size(), (tk::Size{681, 566}));
    EXPECT_EQ(assets::answerPanel().size(), assets::kPanelSize);
    EXPECT_EQ(assets::scorePanel().size(), assets::kPanelSize);
    EXPECT_EQ(assets::hintPanel().size(), assets::kHintPanelSize);
    EXPECT_EQ(assets::titlePicture().size(), (tk::Size{640, 480}));
}

// The window repaints its picture part by part: each part must be exactly
// the pixels of the whole picture there, also where the part starts or ends
// in the middle of the JPEG's 16 x 16 blocks, and when it reaches past the
// picture (clipped).
TEST(MainBackground, PartsEqualTheWholePicture) {
    const tk::Picture whole = assets::mainBackground();
    const tk::Rect rects[] = {
        {0, 0, 1024, 768},
        {0, 0, 1, 1},
        {1023, 767, 1, 1},
        {7, 9, 13, 5},
        {752, 78, 202, 62},
        {58, 600, 681, 30},
        {500, 0, 17, 768},
        {1000, 700, 24, 68},
        {0, 765, 1024, 1},
        {0, 766, 1024, 2},
        {3, 15, 40, 1},
        {3, 16, 40, 1},
        {-5, -5, 20, 20},
        {1000, 760, 50, 50},
        // across the bands the picture is embedded in
        {0, 60, 1024, 10},
        {100, 63, 5, 2},
        {0, 127, 1024, 2},
        {0, 704, 1024, 64},
        {0, 0, 1024, 192},
        {0, 192, 1024, 192},
        {0, 576, 1024, 192},
    };
    for (const tk::Rect& r : rects) {
        const tk::Picture part = assets::mainBackgroundPart(r);
        EXPECT_TRUE(part == whole.copy(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

// The bands follow each other from the top row to the bottom one, and each
// holds its rows (with the rows around them it is stored with).
TEST(MainBackground, BandsCoverThePicture) {
    int next = 0;
    for (const assets::embedded::JpegStrip& strip : assets::embedded::kBgMainStrips) {
        EXPECT_EQ(strip.top, next);
        EXPECT_LE(strip.storedTop, strip.top);
        const tk::Picture stored = assets::decodePicture(strip.bytes);
        EXPECT_EQ(stored.width(), assets::kMainBackgroundSize.width);
        EXPECT_GE(stored.height(), strip.top - strip.storedTop + strip.rows);
        next = strip.top + strip.rows;
    }
    EXPECT_EQ(next, assets::kMainBackgroundSize.height);
}

TEST(MainBackground, PartOutsideThePictureIsNull) {
    for (const tk::Rect& r : {tk::Rect{1024, 0, 10, 10}, tk::Rect{0, 768, 10, 10},
                              tk::Rect{-10, -10, 10, 10}, tk::Rect{5, 5, 0, 0}}) {
        EXPECT_TRUE(assets::mainBackgroundPart(r).isNull()) << r.x() << "," << r.y();
    }
}

// The play field covers this area; the background keeps it plain white.
// Only the outermost two pixels may blend with the frame around it, as the
// JPEG compression smears a sharp edge by a pixel.
TEST(MainBackground, PlayFieldAreaIsPlainWhite) {
    const tk::Picture bg = assets::mainBackground();
    int notWhite = 0;
    for (int y = 56 + 2; y < 56 + 566 - 2; ++y) {
        for (int x = 58 + 2; x < 58 + 681 - 2; ++x) {
            const std::uint32_t c = bg.pixel(x, y);
            if (red(c) < 240 || green(c) < 240 || blue(c) < 240) ++notWhite;
        }
    }
    EXPECT_EQ(notWhite, 0);
}

// GIF: 8-bit global palette of 256 colours, and no graphic control extension
// that names a transparent colour.
TEST(AppleGif, IsAnEightBitGifWithoutTransparency) {
    const Bytes b = assets::embedded::kAppleGif;
    ASSERT_GT(b.size(), 13u + 768u);
    EXPECT_TRUE(startsWith(b, "GIF87a") || startsWith(b, "GIF89a"));
    EXPECT_EQ(le(b, 6, 2), 136u);
    EXPECT_EQ(le(b, 8, 2), 71u);
    const std::uint8_t packed = b[10];
    EXPECT_TRUE(packed & 0x80) << "global colour table";
    EXPECT_EQ(packed & 0x07, 7) << "256 entries";
    // The palette holds pure black and pure white.
    bool black = false, white = false;
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t at = 13 + 3 * i;
        const std::uint32_t rgb = le(b, at, 1) << 16 | le(b, at + 1, 1) << 8 | le(b, at + 2, 1);
        black |= rgb == 0;
        white |= rgb == 0xffffff;
    }
    EXPECT_TRUE(black && white);
    // Walk the blocks: extensions and images until the trailer.
    std::size_t at = 13 + 768;
    bool transparent = false;
    int images = 0;
    while (at < b.size() && b[at] != 0x3b) {
        const std::uint8_t kind = b[at];
        if (kind == 0x21) {
            const std::uint8_t label = b[at + 1];
            if (label == 0xf9) transparent |= (b[at + 3] & 0x01) != 0;
            at += 2;
        } else if (kind == 0x2c) {
            ++images;
            const std::uint8_t local = b[at + 9];
            at += 10;
            if (local & 0x80) at += 3 * (std::size_t(2) << (local & 0x07));
            at += 1;  // LZW minimum code size
        } else {
            FAIL() << "unexpected GIF block " << int(kind);
        }
        while (at < b.size() && b[at] != 0) at += 1 + std::size_t(b[at]);  // sub-blocks
        ++at;
    }
    EXPECT_EQ(images, 1);
    EXPECT_FALSE(transparent);
    // Decoded as it is stored, every pixel is opaque.
    const tk::Picture decoded = assets::decodePicture(b);
    ASSERT_EQ(decoded.size(), (tk::Size{136, 71}));
    int notOpaque = 0;
    for (int y = 0; y < decoded.height(); ++y) {
        for (int x = 0; x < decoded.width(); ++x) notOpaque += alpha(decoded.pixel(x, y)) != 0xff;
    }
    EXPECT_EQ(notOpaque, 0);
}

struct BmpCase {
    const char* name;
    Bytes bytes;
};

class BmpTest : public ::testing::TestWithParam<BmpCase> {};

// 24-bit BI_RGB, a positive height (rows stored bottom-up).
TEST_P(BmpTest, IsUncompressedTwentyFourBitBottomUp) {
    const Bytes b = GetParam().bytes;
    ASSERT_GE(b.size(), 54u);
    EXPECT_TRUE(startsWith(b, "BM"));
    EXPECT_EQ(le(b, 14, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(le(b, 18, 4), 140u);
    EXPECT_EQ(le(b, 22, 4), 484u) << "positive height: bottom-up";
    EXPECT_EQ(le(b, 28, 2), 24u);
    EXPECT_EQ(le(b, 30, 4), 0u) << "BI_RGB";
    const std::uint32_t offset = le(b, 10, 4);
    EXPECT_EQ(std::uint32_t(b.size()), offset + 484u * 420u) << "rows padded to 420 bytes";
    // The first stored row is the bottom one: it must match the decoded picture.
    const tk::Picture decoded = assets::decodePicture(b);
    ASSERT_EQ(decoded.size(), (tk::Size{140, 484}));
    for (int x = 0; x < 140; ++x) {
        const std::size_t at = offset + 3 * std::size_t(x);
        const std::uint32_t stored = 0xff000000u | le(b, at, 3);  // blue, green, red
        ASSERT_EQ(stored, decoded.pixel(x, 483)) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(RunnerSheets, BmpTest,
                         ::testing::Values(BmpCase{"run_right", assets::embedded::kRunRightBmp},
                                           BmpCase{"run_left", assets::embedded::kRunLeftBmp},
                                           BmpCase{"run_front", assets::embedded::kRunFrontBmp}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandPointer, TwoColourPictureWithTheFingertipAtTheHotSpot) {
    const tk::Picture bitmap = assets::handCursorBitmap();
    const tk::Picture mask = assets::handCursorMask();
    ASSERT_EQ(bitmap.size(), (tk::Size{32, 32}));
    ASSERT_EQ(mask.size(), (tk::Size{32, 32}));
    constexpr std::uint32_t kBlack = 0xff000000u, kWhite = 0xffffffffu;
    auto set = [](const tk::Picture& p, int x, int y) { return p.pixel(x, y) == kBlack; };
    int otherColours = 0, shown = 0, white = 0, blackOutsideMask = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            for (const tk::Picture* p : {&bitmap, &mask}) {
                otherColours += p->pixel(x, y) != kBlack && p->pixel(x, y) != kWhite;
            }
            shown += set(mask, x, y);
            white += set(mask, x, y) && !set(bitmap, x, y);
            blackOutsideMask += !set(mask, x, y) && set(bitmap, x, y);
        }
    }
    EXPECT_EQ(otherColours, 0) << "one bit a pixel: pure black or pure white";
    EXPECT_EQ(blackOutsideMask, 0);
    EXPECT_GT(white, 100) << "white fill inside a black outline";
    EXPECT_LT(shown, 32 * 32 / 2) << "the rest is see-through";
    // The hot spot is the topmost shown pixel: the tip of the raised finger.
    const tk::Point tip = assets::kHandHotSpot;
    EXPECT_EQ(tip, (tk::Point{6, 0}));
    EXPECT_TRUE(set(mask, tip.x, tip.y));
    EXPECT_TRUE(set(bitmap, tip.x, tip.y));
}

TEST(Icon, ThirtyTwoPixelEightBitIconAndLargerFaces) {
    const Bytes b = assets::embedded::kIconIco;
    ASSERT_GE(b.size(), 22u + 40u);
    EXPECT_EQ(le(b, 0, 2), 0u);
    EXPECT_EQ(le(b, 2, 2), 1u) << "icon";
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    const std::size_t header = le(b, 18, 4);
    EXPECT_EQ(le(b, header + 14, 2), 8u) << "256 colours";

    const std::vector<tk::Picture> icons = assets::iconImages();
    ASSERT_EQ(icons.size(), 4u);
    const int sizes[] = {32, 64, 128, 256};
    for (std::size_t i = 0; i < 4; ++i) {
        const tk::Picture& icon = icons[i];
        EXPECT_EQ(icon.size(), (tk::Size{sizes[i], sizes[i]}));
        // a face on a see-through surround
        EXPECT_EQ(alpha(icon.pixel(0, icon.height() - 1)), 0u) << sizes[i];
        EXPECT_EQ(alpha(icon.pixel(icon.width() / 2, icon.height() * 2 / 3)), 255u) << sizes[i];
    }
}

}  // namespace
