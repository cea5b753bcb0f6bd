// What the Windows backend reads from a font file before registering it: the
// family names the font mapper knows, the weight, and Hangul coverage.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ci_skip.h"
#include "toolkit/win32/font_file.h"

namespace {

using tk::win32::readFontFileInfo;
using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits big-endian: 0x1234 pushes 0x12 then 0x34.
void put16(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
// High half first, so 0x00010000 gives the bytes 00 01 00 00.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}

// One name record; Mac platform (1) text is stored one byte per character, all others as UTF-16
// big-endian.
struct Name {
    unsigned platform;
    unsigned encoding;
    unsigned language;
    unsigned id;
    std::u16string text;  // ASCII only for the Mac platform
};

// Builds a format-0 name table: a 6-byte header, 12 bytes per record, then the string storage. The
// storage offset is 6 + 12 × count, so 2 records give 30. Each record's offset and length count
// from the start of that storage.
Bytes nameTable(const std::vector<Name>& names) {
    Bytes strings;
    Bytes table;
    put16(table, 0);
    put16(table, unsigned(names.size()));
    put16(table, unsigned(6 + 12 * names.size()));
    for (const Name& n : names) {
        const std::size_t offset = strings.size();
        for (char16_t c : n.text) {
            if (n.platform == 1) {
                strings.push_back(std::uint8_t(c));
            } else {
                put16(strings, c);
            }
        }
        put16(table, n.platform);
        put16(table, n.encoding);
        put16(table, n.language);
        put16(table, n.id);
        // Length in bytes: "Bold" on platform 3 takes 8, "NanumGothic" on platform 1 takes 11.
        put16(table, unsigned(strings.size() - offset));
        put16(table, unsigned(offset));
    }
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// An OS/2 table of version 1 (86 bytes) with the given fields.
Bytes os2Table(unsigned weight, std::uint32_t unicodeRange2, std::uint32_t codePages1) {
    // All other fields stay zero. The weight class sits at bytes 4–5, Unicode range word 2 at
    // 46–49 and code page range word 1 at 78–81, each big-endian.
    Bytes t(86, 0);
    t[4] = std::uint8_t(weight >> 8);
    t[5] = std::uint8_t(weight);
    for (int i = 0; i < 4; ++i) {
        t[46 + i] = std::uint8_t(unicodeRange2 >> (24 - 8 * i));
        t[78 + i] = std::uint8_t(codePages1 >> (24 - 8 * i));
    }
    return t;
}

// A font file of just these tables (tag, data), in this order.
Bytes fontFile(const std::vector<std::pair<std::string, Bytes>>& tables,
               std::uint32_t version = 0x00010000) {
    // A 12-byte header: the version, the table count, then three zeroed search fields. Each
    // 16-byte record holds the tag, a zero checksum, the offset and the length. Data begins after
    // the directory, at 44 for two tables.
    Bytes b;
    put32(b, version);
    put16(b, unsigned(tables.size()));
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    std::size_t offset = 12 + 16 * tables.size();
    Bytes data;
    for (const auto& [tag, bytes] : tables) {
        for (char c : tag) b.push_back(std::uint8_t(c));
        put32(b, 0);
        put32(b, std::uint32_t(offset + data.size()));
        put32(b, std::uint32_t(bytes.size()));
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Bit 24 of the second range word is Unicode range bit 56 overall; the code page bits are in the
// first code page word.
constexpr std::uint32_t kHangulRange = 1u << 24;
constexpr std::uint32_t kWansung = 1u << 19;
constexpr std::uint32_t kJohab = 1u << 21;

// The 0x0409 family comes first although a Korean one precedes it in the file. Name id 2 is
// skipped, the Mac record repeating "NanumGothic" is dropped, and the platform 0 family is kept.
TEST(Win32FontFile, FamiliesPutUsEnglishFirstThenFileOrderWithoutRepeats) {
    const Bytes file = fontFile({
        {"OS/2", os2Table(700, 0, 0)},
        {"name", nameTable({
                     {3, 1, 0x0412, 1, u"나눔고딕"},
                     {3, 1, 0x0409, 2, u"Bold"},  // a style name, not a family
                     {3, 1, 0x0409, 1, u"NanumGothic"},
                     {1, 0, 0, 1, u"NanumGothic"},  // the same family again
                     {0, 3, 0, 1, u"Nanum Unicode"},
                 })},
    });
    const auto info = readFontFileInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->families,
              (std::vector<std::u16string>{u"NanumGothic", u"나눔고딕", u"Nanum Unicode"}));
    EXPECT_EQ(info->weight, 700);
}

TEST(Win32FontFile, HangulFromTheUnicodeRangeOrTheKoreanCodePages) {
    struct Case {
        std::uint32_t range2;
        std::uint32_t codePages;
        bool hangul;
    };
    // The last case sets every bit except the three that mean Hangul, showing that no other bit
    // counts.
    for (const Case& c :
         {Case{0, 0, false}, Case{kHangulRange, 0, true}, Case{0, kWansung, true},
          Case{0, kJohab, true}, Case{~kHangulRange, ~(kWansung | kJohab), false}}) {
        const Bytes file = fontFile({{"name", nameTable({{3, 1, 0x0409, 1, u"F"}})},
                                     {"OS/2", os2Table(400, c.range2, c.codePages)}});
        const auto info = readFontFileInfo(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->hasHangul, c.hangul) << c.range2 << " " << c.codePages;
    }
}

// With no OS/2 table the weight defaults to 400 and Hangul to false.
TEST(Win32FontFile, WithoutOs2TableTheFontIsRegularWithoutHangul) {
    const auto info = readFontFileInfo(fontFile({{"name", nameTable({{3, 1, 0x0409, 1, u"F"}})}}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->weight, 400);
    EXPECT_FALSE(info->hasHangul);
}

TEST(Win32FontFile, CollectionsGiveTheirFirstFont) {
    const Bytes font = fontFile({{"name", nameTable({{3, 1, 0x0409, 1, u"First"}})}});
    Bytes file;
    // A 16-byte collection header: the tag, the version, one font, and the first font's offset of
    // 16, just past the header.
    put32(file, 0x74746366);  // "ttcf"
    put32(file, 0x00010000);
    put32(file, 1);
    put32(file, 16);
    // Offsets inside the font are from the file's start: move them by 16.
    Bytes moved = font;
    // Runs once, for the single table record at byte 12. It reads its big-endian offset at +8 and
    // adds 16, so 32 becomes 48.
    for (std::size_t record = 12; record + 16 <= 12 + 16 * 1; record += 16) {
        const std::uint32_t offset = std::uint32_t(moved[record + 8]) << 24 |
                                     std::uint32_t(moved[record + 9]) << 16 |
                                     std::uint32_t(moved[record + 10]) << 8 | moved[record + 11];
        const std::uint32_t shifted = offset + 16;
        for (int i = 0; i < 4; ++i) moved[record + 8 + i] = std::uint8_t(shifted >> (24 - 8 * i));
    }
    file.insert(file.end(), moved.begin(), moved.end());
    const auto info = readFontFileInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->families, std::vector<std::u16string>{u"First"});
}

TEST(Win32FontFile, DamagedOrForeignDataGivesNothing) {
    const Bytes good = fontFile({{"name", nameTable({{3, 1, 0x0409, 1, u"F"}})}});
    ASSERT_TRUE(readFontFileInfo(good));
    Bytes wrongVersion = good;
    wrongVersion[0] = 0x7f;
    Bytes tableBeyondEnd = good;
    // Bytes 24–27 are the only record's length; 0xff in its low byte makes it at least 255, well
    // past this small file's end.
    tableBeyondEnd[12 + 15] = 0xff;  // the name table's length
    // Only a full name (id 4) and no family name (id 1), so there is no family to report.
    const Bytes noFamily = fontFile({{"name", nameTable({{3, 1, 0x0409, 4, u"Full"}})}});
    const Bytes noName = fontFile({{"OS/2", os2Table(400, 0, 0)}});
    // A 20-byte prefix cuts the table directory short, and 64 bytes of 0xff carry no valid
    // version.
    for (const Bytes& bad : {Bytes{}, Bytes(good.begin(), good.begin() + 20), wrongVersion,
                             tableBeyondEnd, noFamily, noName, Bytes(64, 0xff)}) {
        EXPECT_FALSE(readFontFileInfo(bad)) << bad.size();
    }
}

#ifdef SKYJUMP_MAIN_FONT_FILE
TEST(Win32FontFile, TheGamesMainFontIsAHeavyHangulGothic) {
    std::ifstream in(SKYJUMP_MAIN_FONT_FILE, std::ios::binary);
    // Missing locally, the case is skipped; on CI the missing file fails it.
    if (!in) SKIP_UNLESS_CI("no " << SKYJUMP_MAIN_FONT_FILE);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto info = readFontFileInfo(file);
    ASSERT_TRUE(info);
    ASSERT_FALSE(info->families.empty());
    EXPECT_EQ(info->families.front(), u"NanumGothic");
    // NanumGothicBold calls itself semi-bold (600): the mapper then picks it
    // over the regular face of the same family.
    EXPECT_GE(info->weight, 600);
    EXPECT_TRUE(info->hasHangul);
}
#endif

}  // namespace
