/*
 * Checks the toolkit's text drawing and measuring against real Korean fonts by drawing black text
 * onto a white 400 by 300 picture and reading back what changed. The TextRaster fixture loads the
 * regular, bold and rounded font files into one library. It takes the height of one syllable as
 * the line height, so line counts come from dividing measured heights by it. draw() pairs drawText
 * with inkOf, which sums the changed pixels, their darkness and their bounding rectangle, and with
 * alphaKept, which fails a check if any pixel lost full opacity. TextRasterFontFiles writes real,
 * damaged and hand-built font files to a scratch folder to test loading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "toolkit/typeface.h"

namespace {

namespace fs = std::filesystem;
using tk::FontLibrary;
using tk::Picture;
using tk::Rect;
using tk::TextAlign;
using tk::TextStyle;

// NanumGothic regular from the system, its bold (h2gtre.ttf) and
// NanumSquareRound bold (HMFMPYUN.TTF) from the application folder.
const fs::path kRegularFile = SKYJUMP_TEXT_FONT_REGULAR;
const fs::path kBoldFile = SKYJUMP_TEXT_FONT_BOLD;
const fs::path kSquareFile = SKYJUMP_TEXT_FONT_SQUARE;
constexpr char16_t kGothic[] = u"NanumGothic";
constexpr char16_t kSquare[] = u"NanumSquareRound";

// Opaque white in every byte; any pixel that differs from it counts as ink, so anti-aliased edge
// pixels count too.
constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr tk::Color kBlack{0, 0, 0};
constexpr double kPixelSize = 16;

// Reads the whole file as bytes; a missing or unreadable file gives an empty vector, which
// TextRasterFontFiles rejects by its size check.
std::vector<unsigned char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a drawing left on a white picture: the pixels it changed, how dark
// they are in all, and the rectangle around them.
struct Ink {
    int pixels = 0;
    // Sum of 255 minus the lowest byte of each changed pixel, so a fully black pixel adds 255 and
    // a pale edge pixel adds little.
    long darkness = 0;
    // Smallest rectangle holding every changed pixel, left as the default rectangle when nothing
    // changed.
    Rect bounds;
};

// Scans each pixel once; the bounds grow by uniting each changed pixel's one-pixel rectangle into
// the rectangle found so far.
Ink inkOf(const Picture& p) {
    Ink ink;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const std::uint32_t v = p.pixel(x, y);
            if (v == kWhite) continue;
            ++ink.pixels;
            ink.darkness += 255 - int(v & 0xff);
            ink.bounds = ink.bounds.united(Rect(x, y, 1, 1));
        }
    return ink;
}

// The picture starts opaque, so drawing must leave the top byte of every pixel at 0xff; a single
// pixel with less fails the check.
bool alphaKept(const Picture& p) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if ((p.pixel(x, y) >> 24) != 0xff) return false;
    return true;
}

// Draws on a fresh white picture so earlier draws never add to the ink; by default the clip is the
// whole picture and lines are centred. The opacity check runs on every call, so each test that
// draws also checks alpha.
Ink draw(const TextStyle& style, std::u16string_view text, Rect box,
         TextAlign align = TextAlign::Centre, Rect clip = Rect(0, 0, 400, 300)) {
    Picture p(400, 300, kWhite);
    tk::drawText(p, box, clip, text, style, kBlack, align);
    EXPECT_TRUE(alphaKept(p));
    return inkOf(p);
}

class TextRaster : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test needs all three files; a file that yields no family names stops the test
        // here, before the drawing checks fail for lack of ink.
        ASSERT_FALSE(library.addFile(kRegularFile).empty()) << kRegularFile;
        ASSERT_FALSE(library.addFile(kBoldFile).empty()) << kBoldFile;
        ASSERT_FALSE(library.addFile(kSquareFile).empty()) << kSquareFile;
        gothic = library.style({kGothic}, kPixelSize, false);
        // One syllable at width 1000 cannot wrap, so its height is one line; later checks divide
        // heights by it to count lines.
        lineHeight = tk::measureText(u"가", gothic, 1000).height;
        ASSERT_GT(lineHeight, 0);
    }
    int lines(std::u16string_view text, int width) const {
        // Integer division: a measured height of three line heights gives 3, and a height slightly
        // short of that rounds down to 2.
        return tk::measureText(text, gothic, width).height / lineHeight;
    }

    FontLibrary library;
    TextStyle gothic;
    int lineHeight = 0;
};

TEST_F(TextRaster, NamesFacesByKoreanAndEnglishFamilyIgnoringCase) {
    // A fresh library holding only the regular file: both the Korean and the English family name
    // find it, regardless of letter case. A bold lookup fails because no bold file was added, and
    // an unloaded family is not found.
    FontLibrary own;
    const std::vector<tk::Text> names = own.addFile(kRegularFile);
    EXPECT_NE(std::find(names.begin(), names.end(), u"NanumGothic"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"나눔고딕"), names.end());
    EXPECT_TRUE(own.findFace(u"나눔고딕", false));
    EXPECT_TRUE(own.findFace(u"nanumgothic", false));
    EXPECT_FALSE(own.findFace(u"NanumGothic", true)) << "only the regular file is loaded";
    EXPECT_FALSE(own.findFace(u"굴림", false));
}

// Ink stays inside clip, box and picture, also for text running past the
// box's bottom and right, and for a box partly outside the picture.
TEST_F(TextRaster, InkOnlyInsideClipBoxAndPicture) {
    struct Case {
        const char* name;
        Rect box;
        Rect clip;
    };
    const Case cases[] = {
        {"clip is the picture", {20, 20, 120, 40}, {0, 0, 400, 300}},
        {"clip cuts the box", {20, 20, 120, 40}, {50, 25, 40, 20}},
        {"clip beside the box", {20, 20, 120, 40}, {200, 20, 100, 100}},
        {"box off the picture's left and top", {-30, -5, 120, 60}, {0, 0, 400, 300}},
        {"box off the picture's right and bottom", {330, 280, 120, 60}, {0, 0, 400, 300}},
    };
    // Long enough to wrap in a 120-pixel box and run past its bottom, mixing Korean, ASCII letters
    // and spaces.
    const std::u16string text = u"사과나무 apple 사과나무사과나무사과나무 tree 나무 나무 나무 나무";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The part of the box inside both clip and picture. For the second case, box
        // (20,20,120,40) cut by clip (50,25,40,20) leaves exactly the clip. The third case's clip
        // starts at x 200, past the box's right edge at 140, so it leaves nothing and no ink may
        // appear.
        const Rect allowed = c.box.intersected(c.clip).intersected(Rect(0, 0, 400, 300));
        for (TextAlign align : {TextAlign::Left, TextAlign::Centre}) {
            const Ink ink = draw(gothic, text, c.box, align, c.clip);
            // United with allowed gives allowed only when every ink pixel lies inside it.
            EXPECT_EQ(ink.bounds.united(allowed), allowed);
            // Ink appears exactly when some allowed area remains, so text must not vanish from a
            // partly visible box either.
            EXPECT_EQ(ink.pixels > 0, !allowed.isEmpty());
        }
    }
}

TEST_F(TextRaster, LinesStartAtTheLeftOrAreCentred) {
    const Rect box(40, 30, 300, 200);
    struct Case {
        const char* name;
        std::u16string text;
    };
    const Case cases[] = {{"Korean", u"사과나무"}, {"ASCII", u"Apple"}, {"mixed", u"사과 Tree"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink left = draw(gothic, c.text, box, TextAlign::Left);
        EXPECT_GE(left.bounds.left(), box.left());
        // Left-aligned ink may start a few pixels right of the box edge, since a glyph's outline
        // need not begin at its origin.
        EXPECT_LE(left.bounds.left(), box.left() + 3);
        const Ink centred = draw(gothic, c.text, box, TextAlign::Centre);
        // Left plus right is twice the ink's middle and is compared with twice the box's middle,
        // so the tolerance of 4 means two pixels without halving either side.
        const int inkMiddle = centred.bounds.left() + centred.bounds.right();
        EXPECT_NEAR(inkMiddle, box.left() + box.right(), 4);
        // Alignment moves lines only sideways, so centred and left ink start on the same row.
        EXPECT_EQ(centred.bounds.top(), left.bounds.top());
        // The first line hangs from the box's top: its ink starts within the ascent.
        EXPECT_GE(centred.bounds.top(), box.top());
        EXPECT_LT(centred.bounds.top(), box.top() + lineHeight / 2);
    }
    // Each line centred on its own.
    const std::u16string twoLines = u"가\n가나다라마바사";
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        const Rect band(0, box.top() + line * lineHeight, 400, lineHeight);
        const Ink ink = draw(gothic, twoLines, box, TextAlign::Centre, band);
        EXPECT_GT(ink.pixels, 0);
        EXPECT_NEAR(ink.bounds.left() + ink.bounds.right(), box.left() + box.right(), 4);
    }
}

TEST_F(TextRaster, WrapsAtSpacesBreaksLongWordsAndStartsLinesAtLineBreaks) {
    // Box widths in the cases below are given in syllables; 3 * syllable + 1 holds three syllables
    // but not four.
    const int syllable = tk::measureText(u"가", gothic, 1000).width;
    ASSERT_GT(syllable, 0);
    struct Case {
        const char* name;
        std::u16string text;
        int width;
        int lines;
    };
    // Worked cases: 사과나무사과나무 at three syllables plus a pixel lays out 3, 3 and 2 syllables, so 3
    // lines. 가 나다라마바 keeps 가 alone, then 나다라 and 마바, also 3 lines. 가 나 다 at one syllable plus a
    // pixel puts each syllable on its own line.
    const Case cases[] = {
        {"fits", u"사과 나무", 20 * syllable, 1},
        {"wraps at the space", u"사과 나무", 3 * syllable, 2},
        {"wraps at each space", u"가 나 다", syllable + 1, 3},
        {"spaces at a wrap take no line", u"사과      나무", 3 * syllable, 2},
        {"too long a word breaks between characters", u"사과나무사과나무", 3 * syllable + 1, 3},
        {"word after a space moves before breaking", u"가 나다라마바", 3 * syllable + 1, 3},
        {"line feed", u"사과\n나무", 20 * syllable, 2},
        {"CR LF is one line break", u"사과\r\n나무", 20 * syllable, 2},
        {"empty line between", u"사과\n\n나무", 20 * syllable, 3},
        {"a character wider than the box still shows", u"가나", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.text, c.width), c.lines);
        // A box narrower than a character clips it.
        if (c.width <= syllable) continue;
        // When every character fits, the measured width never exceeds the wrap width.
        EXPECT_LE(tk::measureText(c.text, gothic, c.width).width, c.width);
        const Rect box(10, 10, c.width, 280);
        const Ink ink = draw(gothic, c.text, box, TextAlign::Left);
        EXPECT_GT(ink.pixels, 0);
        EXPECT_GE(ink.bounds.top(), box.top());
        // All ink lies within the rows of the expected number of lines below the box top.
        EXPECT_LE(ink.bounds.bottom(), box.top() + c.lines * lineHeight);
    }
    // A wrapped line starts with its word, not with the space before it.
    const Rect box(10, 10, 3 * syllable, 200);
    const Ink alone = draw(gothic, u"나무", box, TextAlign::Left);
    const Ink second =
        draw(gothic, u"사과 나무", box, TextAlign::Left, Rect(0, box.top() + lineHeight, 400, 200));
    EXPECT_EQ(second.bounds.left(), alone.bounds.left());
}

TEST_F(TextRaster, DoubleScaleGivesAboutTwiceTheInk) {
    for (const char16_t* text : {u"사과나무", u"Apple Tree", u"가"}) {
        SCOPED_TRACE(std::string(text, text + 1));
        // The same family at 32 pixels instead of 16.
        const TextStyle twice = library.style({kGothic}, 2 * kPixelSize, false);
        const Ink one = draw(gothic, text, Rect(0, 0, 400, 300), TextAlign::Left);
        const Ink two = draw(twice, text, Rect(0, 0, 400, 300), TextAlign::Left);
        EXPECT_NEAR(double(two.bounds.width()) / one.bounds.width(), 2.0, 0.2);
        EXPECT_NEAR(double(two.bounds.height()) / one.bounds.height(), 2.0, 0.2);
        // Darkness grows with area, so twice the size gives about four times the darkness: a
        // darkness of 1000 at 16 pixels becomes near 4000 at 32.
        EXPECT_NEAR(double(two.darkness) / one.darkness, 4.0, 0.6);
        const tk::Size m1 = tk::measureText(text, gothic, 1000);
        // Twice the size is measured at twice the width, so the larger text wraps no more than the
        // smaller did.
        const tk::Size m2 = tk::measureText(text, twice, 2000);
        EXPECT_NEAR(double(m2.width) / m1.width, 2.0, 0.2);
        EXPECT_NEAR(double(m2.height) / m1.height, 2.0, 0.15);
    }
}

TEST_F(TextRaster, BoldUsesTheBoldFileOrThickensTheRegularFace) {
    FontLibrary regularOnly;
    ASSERT_FALSE(regularOnly.addFile(kRegularFile).empty());
    struct Case {
        const char* name;
        const FontLibrary* library;
        bool boldFile;
    };
    // The regular-only library has no bold face, so its bold style must thicken the regular face;
    // the fixture's library has the bold file and must use it.
    const Case cases[] = {{"synthetic", &regularOnly, false}, {"bold file", &library, true}};
    const Rect box(0, 0, 400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextStyle regular = c.library->style({kGothic}, kPixelSize, false);
        const TextStyle bold = c.library->style({kGothic}, kPixelSize, true);
        ASSERT_EQ(bold.faces.size(), 1u);
        // The style's single face is the regular one in the synthetic case and the bold one
        // otherwise, as findFace with c.boldFile selects.
        EXPECT_EQ(bold.faces[0], *c.library->findFace(kGothic, c.boldFile));
        const Ink thin = draw(regular, u"사과나무 Apple", box);
        const Ink thick = draw(bold, u"사과나무 Apple", box);
        // Bold must be over ten percent darker; in integer arithmetic a darkness of 1000 needs
        // more than 1100.
        EXPECT_GT(thick.darkness, thin.darkness * 11 / 10);
        // Thickened strokes take room; a bold file has advances of its own.
        if (!c.boldFile) {
            EXPECT_GT(tk::measureText(u"사과나무 Apple", bold, 1000).width,
                      tk::measureText(u"사과나무 Apple", regular, 1000).width);
        }
    }
    // The real bold face, not a thickened regular one, where the file exists.
    const Ink fromFile = draw(library.style({kGothic}, kPixelSize, true), u"사과나무", box);
    const Ink synthetic = draw(regularOnly.style({kGothic}, kPixelSize, true), u"사과나무", box);
    // Different darkness shows the bold file's outlines were drawn rather than thickened regular
    // ones.
    EXPECT_NE(fromFile.darkness, synthetic.darkness);
}

TEST_F(TextRaster, CharactersTheMainFaceLacksComeFromTheFallback) {
    // NanumSquareRound has no accented Latin letters; NanumGothic has.
    const TextStyle squareOnly = library.style({kSquare}, kPixelSize, true);
    // 굴림 is not loaded, so the style keeps only the rounded face, with NanumGothic behind it as
    // fallback.
    const TextStyle withFallback = library.style({u"굴림", kSquare, kGothic}, kPixelSize, true);
    const TextStyle gothicOnly = library.style({kGothic}, kPixelSize, true);
    ASSERT_EQ(withFallback.faces.size(), 2u) << "a family not loaded is left out";
    EXPECT_EQ(withFallback.faces[0], squareOnly.faces[0]);
    const Rect box(0, 0, 400, 300);
    const Ink fallback = draw(withFallback, u"é", box);
    const Ink gothicInk = draw(gothicOnly, u"é", box);
    // é drawn through the fallback matches NanumGothic's own é in darkness and size. The next
    // check shows it differs from what the rounded face alone draws.
    EXPECT_EQ(fallback.darkness, gothicInk.darkness);
    EXPECT_EQ(fallback.bounds.size(), gothicInk.bounds.size());
    EXPECT_NE(draw(squareOnly, u"é", box).darkness, gothicInk.darkness);
    // Characters the main face has stay its own.
    EXPECT_EQ(draw(withFallback, u"사과", box).darkness, draw(squareOnly, u"사과", box).darkness);
}

class TextRasterFontFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // A random suffix keeps concurrent runs from sharing a folder; TearDown removes it with
        // every file written.
        folder = fs::temp_directory_path() /
                 ("skyjump-text-raster-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        real = readBytes(kRegularFile);
        // Cases below cut this file to 200 bytes and to half, and the damage test needs a real
        // table directory, so a tiny file stops the test.
        ASSERT_GT(real.size(), 4096u);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Writes the bytes into the scratch folder and returns the path; reusing a name overwrites the
    // previous case's file.
    fs::path write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }

    fs::path folder;
    std::vector<unsigned char> real;
};

// Font files store numbers big-endian, most significant byte first; this and writeU32 read and
// write 32-bit fields at a byte offset.
std::uint32_t readU32(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void writeU32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
// A font's table count sits in bytes 4 and 5; its 16-byte table records start at byte 12.
std::size_t tableCount(const std::vector<unsigned char>& b) {
    return std::size_t(b[4]) << 8 | b[5];
}

TEST_F(TextRasterFontFiles, YieldNoFamiliesAndDrawNothing) {
    std::vector<unsigned char> noise(4096);
    std::mt19937 gen(7);
    for (auto& b : noise) b = std::uint8_t(gen());
    std::vector<unsigned char> outside = real;  // the first table's length runs past the end
    // The first table record starts at byte 12, and its length field sits 12 bytes into the
    // record, so 12 + 12. A length equal to the whole file, counted from a nonzero offset, must
    // end past the data.
    writeU32(outside, 12 + 12, std::uint32_t(real.size()));
    // A collection header whose font count is 0xffffffff, with no font offsets behind it.
    std::vector<unsigned char> hugeCollection = {'t', 't', 'c',  'f',  0,    1,
                                                 0,   0,   0xff, 0xff, 0xff, 0xff};
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"noise", noise},
        {"truncated to its header", {real.begin(), real.begin() + 200}},
        {"truncated to half", {real.begin(), real.begin() + std::ptrdiff_t(real.size() / 2)}},
        {"table outside the data", outside},
        {"collection of too many faces", hugeCollection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontLibrary own;
        // Each damaged input is tried both from a file and from memory, and neither may yield a
        // family.
        EXPECT_TRUE(own.addFile(write("font.ttf", c.bytes)).empty());
        EXPECT_TRUE(own.addData(c.bytes).empty());
        const TextStyle style = own.style({kGothic}, kPixelSize, false);
        EXPECT_TRUE(style.isEmpty());
        EXPECT_EQ(draw(style, u"사과", Rect(0, 0, 400, 300)).pixels, 0);
        // With no face loaded, measuring gives the empty size and drawing leaves no pixels.
        EXPECT_EQ(tk::measureText(u"사과", style, 400), tk::Size{});
    }
    FontLibrary own;
    // A missing file yields no names, like a damaged one.
    EXPECT_TRUE(own.addFile(folder / "missing.ttf").empty());
}

// Outlines overwritten with noise behind an intact directory: the face loads,
// and drawing from it neither crashes nor draws outside the box.
TEST_F(TextRasterFontFiles, DamagedOutlinesDrawWithinTheBox) {
    std::size_t glyf = 0, glyfLength = 0;
    // Walks the table directory for the glyf record and takes its offset and length; only that
    // range is damaged below, and the directory stays intact.
    for (std::size_t i = 0; i < tableCount(real); ++i) {
        const std::size_t entry = 12 + 16 * i;
        if (std::string(real.begin() + std::ptrdiff_t(entry),
                        real.begin() + std::ptrdiff_t(entry) + 4) == "glyf") {
            glyf = readU32(real, entry + 8);
            glyfLength = readU32(real, entry + 12);
        }
    }
    ASSERT_GT(glyfLength, 0u);
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::vector<unsigned char> bytes = real;
        std::mt19937 gen(seed);
        // About one byte in eight of the outline data is replaced; three seeds give three damage
        // patterns.
        for (std::size_t i = glyf; i < glyf + glyfLength; ++i)
            if (gen() % 8 == 0) bytes[i] = std::uint8_t(gen());
        FontLibrary own;
        // Only outlines are damaged, so the face must still load and name its family.
        ASSERT_FALSE(own.addData(bytes).empty());
        const TextStyle style = own.style({kGothic}, kPixelSize, false);
        const Rect box(50, 50, 200, 100);
        const Ink ink = draw(style, u"사과나무 Apple 가나다라 Tree 0123456789", box);
        // Damaged outlines may draw anything, but never outside the box.
        EXPECT_EQ(ink.bounds.united(box), box);
    }
}

// A collection made of the regular and the bold file: each font's tables
// follow the header, their offsets moved by where the font now starts.
TEST_F(TextRasterFontFiles, CollectionLoadsEveryFace) {
    const std::vector<unsigned char> bold = readBytes(kBoldFile);
    // A collection header for two fonts; resizing to 20 bytes leaves room for the two 4-byte font
    // offsets at bytes 12 and 16.
    std::vector<unsigned char> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2};
    collection.resize(20);
    for (int f = 0; f < 2; ++f) {
        const std::vector<unsigned char>& font = f == 0 ? real : bold;
        while (collection.size() % 4 != 0) collection.push_back(0);
        // Each font starts 4-aligned, and its start goes into the header slot for font f.
        const std::uint32_t start = std::uint32_t(collection.size());
        writeU32(collection, 12 + 4 * f, start);
        collection.insert(collection.end(), font.begin(), font.end());
        // Table offsets in a collection count from the collection's start. Each record's offset
        // field, 8 bytes into the record, is therefore moved by start: with the first font at 20,
        // a table at 400 in the file now sits at 420.
        for (std::size_t i = 0; i < tableCount(font); ++i) {
            const std::size_t at = start + 12 + 16 * i + 8;
            writeU32(collection, at, readU32(collection, at) + start);
        }
    }
    FontLibrary own;
    const std::vector<tk::Text> names = own.addFile(write("both.ttc", collection));
    EXPECT_NE(std::find(names.begin(), names.end(), u"NanumGothic"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"나눔고딕"), names.end());
    ASSERT_TRUE(own.findFace(kGothic, false));
    ASSERT_TRUE(own.findFace(kGothic, true));
    // The regular and the bold face taken from one collection are distinct faces.
    EXPECT_NE(*own.findFace(kGothic, false), *own.findFace(kGothic, true));
    const Rect box(0, 0, 400, 300);
    FontLibrary separate;
    separate.addFile(kRegularFile);
    separate.addFile(kBoldFile);
    for (bool b : {false, true}) {
        // Faces from the collection must draw exactly like the same faces loaded from separate
        // files.
        EXPECT_EQ(draw(own.style({kGothic}, kPixelSize, b), u"사과 Apple", box).darkness,
                  draw(separate.style({kGothic}, kPixelSize, b), u"사과 Apple", box).darkness);
    }
}

TEST_F(TextRaster, NothingToDrawDrawsNothing) {
    struct Case {
        const char* name;
        std::u16string text;
        Rect box;
        Rect clip;
        bool emptyStyle;
    };
    const Case cases[] = {
        {"empty text", u"", {0, 0, 400, 300}, {0, 0, 400, 300}, false},
        {"only spaces and line breaks", u"  \r\n \n", {0, 0, 400, 300}, {0, 0, 400, 300}, false},
        {"empty box", u"사과", {10, 10, 0, 50}, {0, 0, 400, 300}, false},
        {"empty clip", u"사과", {10, 10, 100, 50}, {}, false},
        {"box below the picture", u"사과", {10, 400, 100, 50}, {0, 0, 400, 300}, false},
        {"no family loaded", u"사과", {10, 10, 100, 50}, {0, 0, 400, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 굴림 is never loaded, so that style is empty, covering the case with no family.
        const TextStyle style = c.emptyStyle ? library.style({u"굴림"}, kPixelSize, false) : gothic;
        EXPECT_EQ(draw(style, c.text, c.box, TextAlign::Centre, c.clip).pixels, 0);
    }
    EXPECT_EQ(tk::measureText(u"", gothic, 100), tk::Size{});
    // A width of 0 gives the empty size even for text that has characters.
    EXPECT_EQ(tk::measureText(u"사과", gothic, 0), tk::Size{});
}

// A damaged stage file may hold megabytes in one word: only the first
// characters are laid out, and they stay in the box.
TEST_F(TextRaster, HugeWordFinishesAndStaysInTheBox) {
    // One word of 1048576 syllables with no space to wrap at.
    const std::u16string huge(1 << 20, u'가');
    const Rect box(20, 20, 300, 200);
    for (TextAlign align : {TextAlign::Left, TextAlign::Centre}) {
        const Ink ink = draw(gothic, huge, box, align);
        EXPECT_GT(ink.pixels, 0);
        EXPECT_EQ(ink.bounds.united(box), box);
    }
    const tk::Size size = tk::measureText(huge, gothic, box.width());
    EXPECT_LE(size.width, box.width());
    // Counts how many syllables fit on one 300-pixel line, growing the count until the next
    // syllable would overflow.
    int perLine = 1;
    while (tk::measureText(std::u16string(perLine + 1, u'가'), gothic, 1000).width <= box.width())
        ++perLine;
    // Only kMostCharsLaidOut characters are laid out, so the line count is about that many divided
    // by the syllables per line, within two lines.
    EXPECT_NEAR(size.height / lineHeight, int(tk::kMostCharsLaidOut) / perLine, 2);
}

// Surrogate pairs are one character, not two replacement glyphs; a lone half
// is one replacement.
TEST_F(TextRaster, SurrogatePairsAreOneCharacter) {
    const tk::Size pair = tk::measureText(u"\U0001F600", gothic, 1000);
    const tk::Size two = tk::measureText(u"\uFFFD\uFFFD", gothic, 1000);
    // A surrogate pair measures narrower than two replacement glyphs, so the pair was not split
    // into two characters.
    EXPECT_LT(pair.width, two.width);
    // A high surrogate with no low half measures, and draws before x, exactly as one U+FFFD.
    EXPECT_EQ(tk::measureText(u"\xD83D", gothic, 1000), tk::measureText(u"\uFFFD", gothic, 1000));
    EXPECT_EQ(draw(gothic, u"\xD83Dx", Rect(0, 0, 400, 300)).darkness,
              draw(gothic, u"\uFFFDx", Rect(0, 0, 400, 300)).darkness);
}

}  // namespace

// Words kept on one line, as the answer panel and the hint cloud show them:
// each is drawn whole inside its label, smaller only where it must be, and
// never below the floor, where the rest is clipped.
TEST_F(TextRaster, OneLineWordsAreWholeInsideTheirLabel) {
    const TextStyle bold64 = library.style({kGothic}, 64, true);
    const TextStyle bold48 = library.style({kGothic}, 48, true);
    // The floor: a line is never scaled below half its size.
    constexpr double kLeast = 0.5;
    struct Case {
        const char* name;
        const TextStyle& style;
        std::u16string text;
        Rect box;
        bool shrinks;
    };
    const Case cases[] = {
        {"a short word fits as it is", bold48, u"사과", {20, 20, 273, 60}, false},
        {"final consonants in a label an em tall", bold64, u"소방관", {20, 20, 353, 63}, true},
        {"ten digits", bold48, u"1234567890", {20, 20, 273, 51}, true},
        {"twelve syllables", bold48, u"가나다라마바사아자차카타", {20, 20, 273, 51}, true},
        {"words with spaces stay on one line",
         bold48,
         u"아주 긴 단어가 들어가면",
         {20, 20, 273, 51},
         true},
        {"hanja", bold48, u"大韓民國", {20, 20, 273, 51}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factor is below 1 only when the line must shrink to fit its label, and never falls
        // under kLeast.
        const double factor = tk::oneLineFactor(c.text, c.style, c.box.size(), kLeast);
        EXPECT_EQ(factor < 1, c.shrinks) << factor;
        EXPECT_GE(factor, kLeast);
        Picture p(400, 300, kWhite);
        tk::drawTextOnOneLine(p, c.box, Rect(0, 0, 400, 300), c.text, c.style, kLeast, kBlack,
                              TextAlign::Centre);
        const Ink fitted = inkOf(p);
        EXPECT_EQ(fitted.bounds.united(c.box), c.box) << "ink outside the label";
        // Whole: as much ink as the same line drawn where nothing clips it.
        TextStyle same = c.style;
        // The reference style is the case's style scaled by the factor, drawn unclipped at the
        // picture's left.
        same.pixelSize *= factor;
        const Ink free = draw(same, c.text, Rect(0, 0, 400, 300), TextAlign::Left);
        // The reference must be one line tall, or its ink would not compare with a single fitted
        // line.
        EXPECT_EQ(tk::measureText(c.text, same, 400).height,
                  tk::measureText(u"가", same, 400).height)
            << "the reference wrapped";
        // Within two percent of the reference darkness, so the fitted line lost nothing at the
        // label's edges.
        EXPECT_NEAR(double(fitted.darkness) / free.darkness, 1.0, 0.02);
    }
    // Where it fits, the line is drawn exactly as a label draws its caption.
    const Rect box(20, 20, 273, 60);
    Picture fitted(400, 300, kWhite);
    tk::drawTextOnOneLine(fitted, box, Rect(0, 0, 400, 300), u"사과", bold48, kLeast, kBlack,
                          TextAlign::Centre);
    Picture plain(400, 300, kWhite);
    tk::drawText(plain, box, Rect(0, 0, 400, 300), u"사과", bold48, kBlack, TextAlign::Centre);
    // A line that fits uses a factor of 1 and must match drawText exactly in darkness and bounds.
    EXPECT_EQ(inkOf(fitted).darkness, inkOf(plain).darkness);
    EXPECT_EQ(inkOf(fitted).bounds, inkOf(plain).bounds);
    // Below the floor the line is clipped at the label, not wrapped or shrunk further.
    const std::u16string huge(1 << 20, u'가');
    // A million syllables cannot fit at any scale, so the factor stops at the floor.
    EXPECT_EQ(tk::oneLineFactor(huge, bold48, box.size(), kLeast), kLeast);
    Picture clipped(400, 300, kWhite);
    tk::drawTextOnOneLine(clipped, box, Rect(0, 0, 400, 300), huge, bold48, kLeast, kBlack,
                          TextAlign::Left);
    const Ink ink = inkOf(clipped);
    EXPECT_EQ(ink.bounds.united(box), box);
    // Under 48 pixels tall, so the text stayed on one line instead of wrapping.
    EXPECT_LT(ink.bounds.height(), 48) << "more than one line";
}
