// The decoders on their own: the two hand-written readers (X bitmaps and
// icons) on small made-up files, the top rows of a JPEG, and damaged data,
// which must fail with DecodeError and nothing worse.

#include "assets/decode.h"
#include "assets/embedded.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Pixels are 32-bit ARGB with alpha in the top byte: kB and kW are opaque, and kClear is fully
// transparent.
constexpr std::uint32_t kB = 0xff000000u;  // black
constexpr std::uint32_t kW = 0xffffffffu;  // white
constexpr std::uint32_t kClear = 0x00000000u;

// Takes text, for hand-written X bitmaps; the overload below takes a span, for the embedded
// assets.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes bytesOf(std::span<const unsigned char> span) { return Bytes(span.begin(), span.end()); }

tk::Picture picture(int width, int height, std::vector<std::uint32_t> pixels) {
    return tk::Picture(width, height, std::move(pixels));
}

// --- X bitmaps ---

struct XbmCase {
    // name becomes the test's suffix, and want is the picture expected pixel for pixel.
    const char* name;
    std::string text;
    tk::Picture want;
};

class XbmTest : public ::testing::TestWithParam<XbmCase> {};

// Sizes are compared first, so the pixel loops never read outside either picture. A set bit is
// black and a clear one white, lowest bit leftmost: 0x05, binary 101, gives black, white, black
// for the first row, and 0x02 gives white, black, white for the second.
TEST_P(XbmTest, DecodesBitsLowestFirstRowsPaddedToBytes) {
    const tk::Picture got = assets::decodeXbm(bytesOf(GetParam().text));
    ASSERT_EQ(got.size(), GetParam().want.size());
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            EXPECT_EQ(got.pixel(x, y), GetParam().want.pixel(x, y)) << x << "," << y;
        }
    }
}

// In the second case, 0x81 sets bits 0 and 7, blackening pixels 0 and 7, and the lowest two bits
// of 0xFE, 0 then 1, make pixel 8 white and pixel 9 black. The third case has hot-spot defines,
// CRLF line ends and no spaces, and its 0x2 blackens pixel 1.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, XbmTest,
    ::testing::Values(
        XbmCase{"ThreeByTwo",
                "#define _width 3\n#define _height 2\nstatic char _bits[] = {\n 0x05,0x02 };\n",
                picture(3, 2, {kB, kW, kB, kW, kB, kW})},
        // ten pixels take two bytes a row; the unused bits of the second are ignored
        XbmCase{"RowAcrossTwoBytes",
                "#define hand_width 10\n#define hand_height 2\n"
                "static unsigned char hand_bits[] = { 0x81, 0xFE, 0x00, 0x02 };\n",
                picture(10, 2, {kB, kW, kW, kW, kW, kW, kW, kB, kW, kB,  //
                                kW, kW, kW, kW, kW, kW, kW, kW, kW, kB})},
        XbmCase{"HotSpotLinesAndOddSpacing",
                "#define p_width  2\r\n#define p_height 1\r\n#define p_x_hot 1\r\n"
                "#define p_y_hot 0\r\nstatic char p_bits[]={0x2};\r\n",
                picture(2, 1, {kW, kB})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Xbm, TheHandPointerBitmapsAreThirtyTwoSquare) {
    for (auto bytes : {assets::embedded::kHandBitmapXbm, assets::embedded::kHandMaskXbm}) {
        EXPECT_EQ(assets::decodeXbm(bytes).size(), (tk::Size{32, 32}));
    }
}

// A bitmap 3 wide and 2 high needs exactly two bytes, one per row. The cases give one byte too
// few, one too many, a value over a byte, a number without 0x, a bare 0x, no closing brace, a
// width of 99999 against one byte, and the good text cut in half.
TEST(Xbm, DamagedTextIsRefused) {
    const std::string good =
        "#define _width 3\n#define _height 2\nstatic char _bits[] = {\n 0x05,0x02 };\n";
    const std::string damaged[] = {
        "",
        "#define _width 3\nstatic char _bits[] = { 0x05,0x02 };\n",                // no height
        "#define _width 0\n#define _height 2\nstatic char _bits[] = { };\n",       // no pixels
        "#define _width 3\n#define _height 2\nstatic char _bits[] = { 0x05 };\n",  // too few
        "#define _width 3\n#define _height 2\nstatic char _bits[] = { 0x05,0x02,0x00 };\n",
        "#define _width 3\n#define _height 2\nstatic char _bits[] = { 0x05,0x1ff };\n",
        "#define _width 3\n#define _height 2\nstatic char _bits[] = { 0x05,2 };\n",
        "#define _width 3\n#define _height 2\nstatic char _bits[] = { 0x05,0x };\n",
        "#define _width 3\n#define _height 2\nstatic char _bits[] = { 0x05,0x02\n",  // cut short
        "#define _width 99999\n#define _height 2\nstatic char _bits[] = { 0x05 };\n",
        good.substr(0, good.size() / 2),
    };
    // The good text decodes, so each throw below comes from its damage.
    EXPECT_NO_THROW(assets::decodeXbm(bytesOf(good)));
    for (const std::string& text : damaged) {
        EXPECT_THROW(assets::decodeXbm(bytesOf(text)), assets::DecodeError) << text;
    }
}

// --- icons ---

void put(Bytes& b, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) b.push_back(std::uint8_t(value >> (8 * i)));
}

// An icon file with one uncompressed image of `bits` a pixel: `indices` and
// `mask` (1 = see-through) are given top row first, stored bottom-up.
struct IconSpec {
    int width, height, bits;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::vector<int> indices;
    std::vector<int> mask;
};

// Builds an ICO file: a 6-byte header and one 16-byte directory entry, 22 bytes in all, which is
// why the image offset is 22. After them come a 40-byte bitmap header, the palette, the colour
// rows and the 1-bit mask rows.
Bytes makeIco(const IconSpec& s) {
    Bytes image;
    put(image, 40, 4);
    put(image, std::uint32_t(s.width), 4);
    // The bitmap height is doubled, counting both the colour rows and the mask rows stored after
    // them.
    put(image, std::uint32_t(2 * s.height), 4);
    put(image, 1, 2);
    put(image, std::uint32_t(s.bits), 2);
    put(image, 0, 4);  // BI_RGB
    put(image, 0, 4);
    put(image, 0, 4);
    put(image, 0, 4);
    put(image, std::uint32_t(s.palette.size()), 4);
    put(image, 0, 4);
    // Written little-endian, 0xRRGGBB comes out as blue, green, red and a zero byte.
    for (std::uint32_t rgb : s.palette) put(image, rgb, 4);  // blue, green, red, 0
    auto rows = [&](int bits, auto valueAt) {
        // Rows are padded to whole 4-byte words: 3 pixels of 8 bits take 24 bits, and (24 + 31) /
        // 32 * 4 = 4 bytes; 9 pixels of 1 bit also take 4 bytes.
        const std::size_t stride = (std::size_t(s.width) * bits + 31) / 32 * 4;
        for (int y = s.height - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(stride, 0);
            for (int x = 0; x < s.width; ++x) {
                const int bit = x * bits;
                // The leftmost pixel goes to the highest bits of its byte: with 4 bits, pixel 0
                // shifts by 8 - 4 - 0 = 4 into the high nibble, and pixel 1 by 8 - 4 - 4 = 0 into
                // the low one.
                row[std::size_t(bit / 8)] |= std::uint8_t(valueAt(x, y) << (8 - bits - bit % 8));
            }
            image.insert(image.end(), row.begin(), row.end());
        }
    };
    rows(s.bits, [&](int x, int y) { return s.indices[std::size_t(y * s.width + x)]; });
    rows(1, [&](int x, int y) { return s.mask[std::size_t(y * s.width + x)]; });

    Bytes file;
    put(file, 0, 2);
    put(file, 1, 2);  // icon
    put(file, 1, 2);  // one image
    file.push_back(std::uint8_t(s.width));
    file.push_back(std::uint8_t(s.height));
    // The directory's colour count is 0 for 8 bits or more, otherwise 1 << bits, which is 16 for
    // four bits.
    file.push_back(std::uint8_t(s.bits >= 8 ? 0 : 1 << s.bits));
    file.push_back(0);
    // Then come the planes, the bit count, the image's byte size and its offset, 22.
    put(file, 1, 2);
    put(file, std::uint32_t(s.bits), 2);
    put(file, std::uint32_t(image.size()), 4);
    put(file, 22, 4);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

struct IcoCase {
    const char* name;
    IconSpec spec;
};

class IcoTest : public ::testing::TestWithParam<IcoCase> {};

// Where the mask bit is 1, the pixel must be fully transparent; elsewhere it must be the palette
// colour with alpha 0xff.
TEST_P(IcoTest, ColoursWhereTheMaskIsClearSeeThroughWhereSet) {
    const IconSpec& s = GetParam().spec;
    const tk::Picture got = assets::decodeIco(makeIco(s));
    ASSERT_EQ(got.size(), (tk::Size{s.width, s.height}));
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const std::size_t i = std::size_t(y * s.width + x);
            const std::uint32_t want =
                s.mask[i] ? kClear : 0xff000000u | s.palette[std::size_t(s.indices[i])];
            EXPECT_EQ(got.pixel(x, y), want) << x << "," << y;
        }
    }
}

// FourBits fills 20 bits of a 4-byte row from a palette of three entries. In OneBit, the ninth
// mask bit spills into a second byte.
INSTANTIATE_TEST_SUITE_P(Icons, IcoTest,
                         ::testing::Values(
                             // rows of 3 bytes padded to 4; the top row differs from the bottom one
                             IcoCase{"EightBits",
                                     {3,
                                      2,
                                      8,
                                      {0x102030, 0xff0000, 0x00ff00, 0x0000ff},
                                      {0, 1, 2, 3, 3, 1},
                                      {0, 0, 0, 1, 0, 0}}},
                             IcoCase{"FourBits",
                                     {5,
                                      3,
                                      4,
                                      {0x000000, 0xffffff, 0x808080},
                                      {0, 1, 2, 1, 0, 2, 2, 2, 2, 2, 1, 0, 1, 0, 1},
                                      {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0}}},
                             // nine pixels and a mask of more than one byte a row
                             IcoCase{"OneBit",
                                     {9,
                                      2,
                                      1,
                                      {0x112233, 0x445566},
                                      {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The corners are see-through and the centre opaque; only the alpha byte is checked at the centre.
TEST(Ico, TheWindowIconIsThirtyTwoSquareWithASeeThroughSurround) {
    const tk::Picture icon = assets::decodeIco(assets::embedded::kIconIco);
    ASSERT_EQ(icon.size(), (tk::Size{32, 32}));
    EXPECT_EQ(icon.pixel(0, 0), kClear);
    EXPECT_EQ(icon.pixel(31, 31), kClear);
    EXPECT_EQ(icon.pixel(16, 16) >> 24, 0xffu);
}

// Offsets in the file: the type is at 2, the image count at 4 and the image offset at 18. The
// bitmap header starts at 22, with its width at 26, height at 30, bit count at 36, compression at
// 38 and colours used at 54. b[29] = 0xff sets the width's sign bit, b[28] = 0x10 adds 0x100000,
// and b[55] = 1 adds 256 colours, more than 8 bits can index.
TEST(Ico, DamagedIconsAreRefused) {
    const IconSpec spec{3, 2, 8, {0x102030, 0xff0000}, {0, 1, 0, 1, 0, 1}, {0, 0, 0, 1, 1, 1}};
    const Bytes good = makeIco(spec);
    ASSERT_NO_THROW(assets::decodeIco(good));
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    const Damage damages[] = {
        {"not an icon (a cursor)", [](Bytes& b) { b[2] = 2; }},
        {"no images", [](Bytes& b) { b[4] = 0; }},
        {"image offset past the end", [](Bytes& b) { b[18] = 0xf0; }},
        {"not a bitmap header", [](Bytes& b) { b[22] = 12; }},
        {"odd doubled height", [](Bytes& b) { b[30] = 5; }},
        {"negative width", [](Bytes& b) { b[29] = 0xff; }},
        {"huge width", [](Bytes& b) { b[28] = 0x10; }},
        {"24 bits a pixel", [](Bytes& b) { b[36] = 24; }},
        {"compressed", [](Bytes& b) { b[38] = 1; }},
        {"index outside the colour table", [](Bytes& b) { b[22 + 40 + 8 + 4] = 7; }},  // top row
        {"colour table longer than the bits allow", [](Bytes& b) { b[22 + 33] = 1; }},
    };
    for (const Damage& d : damages) {
        Bytes b = good;
        d.apply(b);
        EXPECT_THROW(assets::decodeIco(b), assets::DecodeError) << d.what;
    }
    // Every cut, down to nothing.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(length));
        EXPECT_THROW(assets::decodeIco(cut), assets::DecodeError) << length << " bytes";
    }
}

// --- parts of a JPEG ---

// The window repaints the background by parts and decodes only the rows
// down to each part: they must be the pixels of the whole picture, whatever
// block row or chroma row the part ends in, and clipped to the picture.
TEST(JpegPart, PartsEqualTheWholePicture) {
    // The bottoms straddle multiples of 8 and 16 and reach past the picture's last rows. The four
    // rectangles are a full-width band from the top, a one-row strip, one reaching left of and
    // above the picture, and one running past its right edge; each is expected to equal the whole
    // picture's copy, clipped.
    for (auto bytes : {assets::embedded::kBgMainJpg, assets::embedded::kFieldJpg}) {
        const tk::Picture whole = assets::decodePicture(bytes);
        for (int bottom : {0,  1,   2,   6,   7,   8,   14,  15,  16,  30,  31,  32,
                           99, 300, 563, 564, 565, 566, 764, 765, 766, 767, 4999}) {
            for (const tk::Rect& r : {tk::Rect(0, 0, whole.width(), bottom + 1),
                                      tk::Rect(5, bottom, 17, 1), tk::Rect(-8, bottom - 9, 40, 10),
                                      tk::Rect(whole.width() - 3, bottom - 2, 9, 3)}) {
                const tk::Picture part = assets::decodeJpegPart(bytes, r);
                const tk::Picture want = whole.copy(r);
                ASSERT_EQ(part.size(), want.size()) << r.x() << "," << r.y();
                EXPECT_TRUE(part == want)
                    << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            }
        }
    }
}

// Each rectangle is empty or lies wholly outside the field picture: zero width, above, left of,
// right of and below it.
TEST(JpegPart, PartOutsideThePictureIsNull) {
    for (const tk::Rect& r : {tk::Rect(0, 0, 0, 5), tk::Rect(0, -5, 10, 5), tk::Rect(-5, 0, 5, 5),
                              tk::Rect(681, 0, 5, 5), tk::Rect(0, 566, 5, 5)}) {
        EXPECT_TRUE(assets::decodeJpegPart(assets::embedded::kFieldJpg, r).isNull())
            << r.x() << "," << r.y();
    }
}

// --- damaged pictures ---

struct EmbeddedCase {
    const char* name;
    std::span<const unsigned char> bytes;
    std::function<tk::Picture(std::span<const unsigned char>)> decode;
};

// Pairs each embedded asset with the decoder that reads it; bg_main appears a second time through
// the part decoder, with a fixed rectangle.
std::vector<EmbeddedCase> embeddedCases() {
    const auto picture = [](std::span<const unsigned char> b) { return assets::decodePicture(b); };
    const auto part = [](std::span<const unsigned char> b) {
        return assets::decodeJpegPart(b, {10, 20, 300, 100});
    };
    const auto xbm = [](std::span<const unsigned char> b) { return assets::decodeXbm(b); };
    const auto ico = [](std::span<const unsigned char> b) { return assets::decodeIco(b); };
    namespace e = assets::embedded;
    return {
        {"bg_main", e::kBgMainJpg, picture},
        {"bg_main_part", e::kBgMainJpg, part},
        {"field", e::kFieldJpg, picture},
        {"panel_answer", e::kPanelAnswerJpg, picture},
        {"panel_score", e::kPanelScoreJpg, picture},
        {"panel_hint", e::kPanelHintJpg, picture},
        {"title", e::kTitleJpg, picture},
        {"apple", e::kAppleGif, picture},
        {"run_right", e::kRunRightBmp, picture},
        {"run_left", e::kRunLeftBmp, picture},
        {"run_front", e::kRunFrontBmp, picture},
        {"hand_bitmap", e::kHandBitmapXbm, xbm},
        {"hand_mask", e::kHandMaskXbm, xbm},
        {"icon", e::kIconIco, ico},
        {"icon_64", e::kIcon64Png, picture},
        {"icon_128", e::kIcon128Png, picture},
        {"icon_256", e::kIcon256Png, picture},
    };
}

class DamagedTest : public ::testing::TestWithParam<EmbeddedCase> {};

TEST_P(DamagedTest, IntactBytesDecode) {
    EXPECT_FALSE(GetParam().decode(GetParam().bytes).isNull());
}

// Nothing usable, or the file's first bytes scrambled: refused.
TEST_P(DamagedTest, EmptyCutOrScrambledHeaderIsRefused) {
    // Cuts to 1, 2, 6 and 12 bytes, and the first 8 bytes replaced by the fixed pattern 0x5a XOR
    // 37 i, must all throw DecodeError.
    const Bytes whole = bytesOf(GetParam().bytes);
    std::vector<std::pair<std::string, Bytes>> damaged;
    damaged.emplace_back("empty", Bytes{});
    for (std::size_t length : {1, 2, 6, 12}) {
        damaged.emplace_back("first " + std::to_string(length) + " bytes",
                             Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
    }
    Bytes scrambled = whole;
    for (std::size_t i = 0; i < 8; ++i) scrambled[i] = std::uint8_t(0x5a ^ (i * 37));
    damaged.emplace_back("scrambled start", scrambled);
    for (const auto& [what, bytes] : damaged) {
        EXPECT_THROW(GetParam().decode(bytes), assets::DecodeError) << what;
    }
}

// Cut anywhere or with bytes flipped, a picture may still come out, with
// wrong pixels, or be refused: either way the decoder returns cleanly.
TEST_P(DamagedTest, CutOrFlippedBytesNeverCrash) {
    // Either outcome is accepted, but any picture that comes out must stay within kMaxPictureSide
    // on each side.
    const Bytes whole = bytesOf(GetParam().bytes);
    auto attempt = [&](const Bytes& bytes, const std::string& what) {
        try {
            const tk::Picture p = GetParam().decode(bytes);
            EXPECT_LE(p.width(), assets::kMaxPictureSide) << what;
            EXPECT_LE(p.height(), assets::kMaxPictureSide) << what;
        } catch (const assets::DecodeError&) {
        }
    };
    for (int part = 1; part < 16; ++part) {
        // Cuts at each sixteenth: for a 1600-byte file the lengths are 100, 200 and so on up to
        // 1500.
        const std::size_t length = whole.size() * std::size_t(part) / 16;
        attempt(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)),
                "cut to " + std::to_string(length));
    }
    // The fixed seed makes the flips repeat on every run. Round r flips r + 1 bits: each byte is
    // chosen by the seed modulo the length, and the bit number by the seed's top three bits, 0 to
    // 7.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 24; ++round) {
        Bytes flipped = whole;
        for (int i = 0; i < 1 + round; ++i) {
            seed = seed * 1664525u + 1013904223u;
            flipped[seed % flipped.size()] ^= std::uint8_t(1u << (seed >> 29));
        }
        attempt(flipped, "flip round " + std::to_string(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Embedded, DamagedTest, ::testing::ValuesIn(embeddedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A header that claims a huge picture is refused before anything is allocated.
TEST(Damaged, HugeSizesAreRefused) {
    // The loop walks the segments from offset 2, past the start marker. Each step skips the 2-byte
    // marker and a big-endian length that counts itself, until the 0xC0 frame marker; 0xEA60 is
    // 60000, written both to the height at +5 and the width at +7.
    Bytes jpeg = bytesOf(assets::embedded::kFieldJpg);
    Bytes bmp = bytesOf(assets::embedded::kRunRightBmp);
    // the JPEG's frame header: find it and claim 60000 x 60000 pixels
    for (std::size_t at = 2; at + 9 < jpeg.size();
         at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3])) {
        if (jpeg[at + 1] != 0xc0) continue;
        jpeg[at + 5] = jpeg[at + 7] = 0xea;
        jpeg[at + 6] = jpeg[at + 8] = 0x60;
        break;
    }
    // Byte 24 is the third byte of the BMP height field at 22, so 0x10 adds 0x10 << 16, which is
    // 16 Mi rows.
    bmp[24] = 0x10;  // height 484 + 16 Mi
    EXPECT_THROW(assets::decodePicture(jpeg), assets::DecodeError);
    EXPECT_THROW(assets::decodeJpegPart(jpeg, {0, 0, 10, 10}), assets::DecodeError);
    EXPECT_THROW(assets::decodePicture(bmp), assets::DecodeError);
}

// A Huffman table whose code counts add up to more than 256 symbols would
// make the decoder write past the table: it is refused first.
TEST(Damaged, OverfullHuffmanTableIsRefused) {
    // A Huffman table segment starts with FF C4, then a 2-byte length and the table's class and
    // number, so its 16 code counts sit at +5 to +20. Setting each to 255 claims 4080 symbols. The
    // scan stops at the first table, and the counter proves one was found.
    Bytes jpeg = bytesOf(assets::embedded::kFieldJpg);
    std::size_t tables = 0;
    // The bound keeps at + 20, the last count written, inside the file.
    for (std::size_t at = 0; at + 21 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xff || jpeg[at + 1] != 0xc4) continue;
        for (std::size_t i = 0; i < 16; ++i) jpeg[at + 5 + i] = 0xff;  // the first table's counts
        ++tables;
        break;
    }
    ASSERT_EQ(tables, 1u);
    EXPECT_THROW(assets::decodePicture(jpeg), assets::DecodeError);
    EXPECT_THROW(assets::decodeJpegPart(jpeg, {0, 0, 10, 10}), assets::DecodeError);
}

}  // namespace
