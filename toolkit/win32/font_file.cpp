/*
 * Reads the first face of a TrueType or OpenType font file, or of a font collection, and reports
 * its family names, weight and Hangul coverage. readFontFileInfo finds that face's table
 * directory. readFace records where the name and OS/2 tables lie. familyNames ranks and dedupes
 * the family-name records, and the OS/2 fields set the weight and the Hangul flag. Offsets are
 * checked with Reader::has before the big-endian u16 and u32 reads, which do no checking of their
 * own.
 */
#include "toolkit/win32/font_file.h"

#include <algorithm>

namespace tk::win32 {

namespace {

constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::uint32_t kOpenTypeCff = 0x4F54544F;    // "OTTO"
constexpr std::uint32_t kAppleTrueType = 0x74727565;  // "true"
constexpr std::uint32_t kCollection = 0x74746366;     // "ttcf"
constexpr std::uint32_t kNameTag = 0x6E616D65;        // "name"
constexpr std::uint32_t kOs2Tag = 0x4F532F32;         // "OS/2"
constexpr std::size_t kTableRecordSize = 16;
constexpr std::size_t kNameRecordSize = 12;

constexpr std::uint16_t kFamilyNameId = 1;
constexpr std::uint16_t kPlatformUnicode = 0;
constexpr std::uint16_t kPlatformMac = 1;
constexpr std::uint16_t kPlatformWindows = 3;
constexpr std::uint16_t kWindowsSymbol = 0;
constexpr std::uint16_t kWindowsUnicodeBmp = 1;
constexpr std::uint16_t kWindowsUnicodeFull = 10;
constexpr std::uint16_t kUsEnglish = 0x0409;

// OS/2 table: usWeightClass, ulUnicodeRange2 (bit 24 is range bit 56, the
// Hangul syllables), ulCodePageRange1 (bit 19 code page 949, bit 21 Johab).
constexpr std::size_t kOs2Weight = 4;
constexpr std::size_t kOs2UnicodeRange2 = 46;
constexpr std::size_t kOs2CodePageRange1 = 78;
constexpr std::uint32_t kHangulSyllablesBit = 1u << 24;
constexpr std::uint32_t kKoreanCodePageBits = (1u << 19) | (1u << 21);
constexpr int kMinWeight = 1;
constexpr int kMaxWeight = 1000;

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool has(std::size_t at, std::size_t length) const {
        // Testing at <= size first and then length <= size - at means at + length is never
        // computed, so it cannot overflow. With size 20 and at 16, length 4 passes and length 5
        // fails.
        return at <= bytes_.size() && length <= bytes_.size() - at;
    }
    std::uint16_t u16(std::size_t at) const {
        // Reads big-endian, as font tables store their numbers, so bytes 0x01 0x02 give 0x0102.
        // The caller must already have checked both bytes with has.
        return std::uint16_t(bytes_[at] << 8 | bytes_[at + 1]);
    }
    std::uint32_t u32(std::size_t at) const { return std::uint32_t(u16(at)) << 16 | u16(at + 2); }

  private:
    std::span<const std::uint8_t> bytes_;
};

struct Table {
    std::size_t offset = 0;
    std::size_t length = 0;
};

struct Face {
    std::optional<Table> name;
    std::optional<Table> os2;
};

// The offset table at `at` has a 4-byte version, a 16-bit table count at +4 and 16-byte records
// from +12, each with its tag first, its offset at +8 and its length at +12. Any table that runs
// past the data rejects the whole face, and a tag seen twice keeps the later record.
std::optional<Face> readFace(const Reader& in, std::size_t at) {
    if (!in.has(at, 12)) return std::nullopt;
    const std::uint32_t version = in.u32(at);
    if (version != kTrueType && version != kOpenTypeCff && version != kAppleTrueType) {
        return std::nullopt;
    }
    const std::size_t count = in.u16(at + 4);
    if (!in.has(at + 12, count * kTableRecordSize)) return std::nullopt;
    Face face;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = at + 12 + i * kTableRecordSize;
        const Table table{in.u32(record + 8), in.u32(record + 12)};
        if (!in.has(table.offset, table.length)) return std::nullopt;
        const std::uint32_t tag = in.u32(record);
        if (tag == kNameTag) face.name = table;
        if (tag == kOs2Tag) face.os2 = table;
    }
    return face;
}

// Takes 16-bit big-endian units, so an odd trailing byte is dropped; a length of 5 gives two
// characters.
Text utf16be(const Reader& in, std::size_t at, std::size_t length) {
    Text out;
    for (std::size_t i = 0; i + 1 < length; i += 2) out.push_back(char16_t(in.u16(at + i)));
    return out;
}

Text macRoman(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    Text out;
    // Names in this encoding are plain ASCII in practice; others are left out.
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t c = bytes[at + i];
        // A single byte of 0x80 or above drops the whole name, not just that byte.
        if (c >= 0x80) return {};
        out.push_back(char16_t(c));
    }
    return out;
}

// Ranks each family-name record (name ID 1) by platform: Windows US English 0, other Windows
// languages 1, Unicode 2, Mac 3. The stable sort keeps file order within a rank, and names already
// taken are skipped, so a name found on several platforms appears once. The result is empty when
// no family record decodes to text.
std::optional<std::vector<Text>> familyNames(std::span<const std::uint8_t> bytes, const Reader& in,
                                             const Table& table) {
    if (table.length < 6) return std::nullopt;
    const std::size_t count = in.u16(table.offset + 2);
    // The string offset in each record counts from this storage start, which is read at table
    // offset +4.
    const std::size_t strings = table.offset + in.u16(table.offset + 4);
    if (!in.has(table.offset + 6, count * kNameRecordSize)) return std::nullopt;
    struct Found {
        int rank;  // lower first
        std::size_t order;
        Text name;
    };
    std::vector<Found> found;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = table.offset + 6 + i * kNameRecordSize;
        const std::uint16_t platform = in.u16(r);
        const std::uint16_t encoding = in.u16(r + 2);
        const std::uint16_t language = in.u16(r + 4);
        const std::uint16_t id = in.u16(r + 6);
        const std::size_t length = in.u16(r + 8);
        const std::size_t at = strings + in.u16(r + 10);
        // Records with other name IDs, and strings that run past the data, are skipped instead of
        // failing the table.
        if (id != kFamilyNameId || !in.has(at, length)) continue;
        Text name;
        int rank = 0;
        if (platform == kPlatformWindows &&
            (encoding == kWindowsUnicodeBmp || encoding == kWindowsUnicodeFull ||
             encoding == kWindowsSymbol)) {
            name = utf16be(in, at, length);
            rank = language == kUsEnglish ? 0 : 1;
        } else if (platform == kPlatformUnicode) {
            name = utf16be(in, at, length);
            rank = 2;
        } else if (platform == kPlatformMac) {
            name = macRoman(bytes, at, length);
            rank = 3;
        } else {
            continue;
        }
        if (!name.empty()) found.push_back({rank, i, std::move(name)});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.rank < b.rank; });
    std::vector<Text> names;
    for (Found& f : found) {
        if (std::find(names.begin(), names.end(), f.name) == names.end()) {
            names.push_back(std::move(f.name));
        }
    }
    return names;
}

}  // namespace

// A collection header holds its face count at +8 and its first face's offset at +12, and a count
// of zero gives no value. Any other data is read as a single face at 0.
std::optional<FontFileInfo> readFontFileInfo(std::span<const std::uint8_t> bytes) {
    const Reader in(bytes);
    std::size_t at = 0;
    if (in.has(0, 16) && in.u32(0) == kCollection) {
        if (in.u32(8) == 0) return std::nullopt;
        at = in.u32(12);  // the collection's first font
    }
    const auto face = readFace(in, at);
    if (!face || !face->name) return std::nullopt;
    auto families = familyNames(bytes, in, *face->name);
    if (!families || families->empty()) return std::nullopt;
    FontFileInfo info;
    info.families = std::move(*families);
    if (face->os2) {
        const Table& os2 = *face->os2;
        if (os2.length >= kOs2Weight + 2) {
            // Weights outside 1 to 1000 are clamped, so 0 becomes 1 and 1200 becomes 1000. A table
            // too short for the field keeps the default 400.
            info.weight = std::clamp(int(in.u16(os2.offset + kOs2Weight)), kMinWeight, kMaxWeight);
        }
        // Either the Hangul syllables range bit or a Korean code page bit sets hasHangul. Each
        // field is read only when the table is long enough to hold it.
        if (os2.length >= kOs2UnicodeRange2 + 4 &&
            (in.u32(os2.offset + kOs2UnicodeRange2) & kHangulSyllablesBit)) {
            info.hasHangul = true;
        }
        if (os2.length >= kOs2CodePageRange1 + 4 &&
            (in.u32(os2.offset + kOs2CodePageRange1) & kKoreanCodePageBits)) {
            info.hasHangul = true;
        }
    }
    return info;
}

}  // namespace tk::win32
