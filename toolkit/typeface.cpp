#include "toolkit/typeface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace tk {

namespace {

// Zero bytes after every loaded file. stb_truetype trusts offsets inside a
// glyph's outline and a character map; whatever a damaged one makes it read a
// little past the end lands here instead of outside the buffer.
constexpr std::size_t kReadSlack = 0x20000;
// Faces one collection may name; real ones hold a handful.
constexpr std::uint32_t kMostFacesPerFile = 256;
// A composite glyph may be built of composites this deep; more means a loop.
constexpr int kMostGlyphNesting = 8;
// Glyph bitmaps kept at most, in bytes, before the cache starts again.
constexpr std::size_t kGlyphCacheBytes = 4u << 20;
// Bookkeeping counted per cached glyph besides its coverage bytes.
constexpr std::size_t kGlyphOverheadBytes = 64;
// Horizontal positions a glyph is drawn at within one pixel.
constexpr int kSubpixelPhases = 4;
// Synthetic bold thickens strokes by about this part of the em.
constexpr double kEmboldenPerEm = 1.0 / 24.0;
// ... and by this much at least, so that small bold text still looks bold.
constexpr float kLeastEmboldenPixels = 0.5f;
// Unhinted outlines look grey and thin beside the system's hinted text: edge
// pixels get more ink, coverage c drawn as c^(1/kInkGamma). Chosen by eye
// against Qt's NanumGothic at 16 and 32 pixels.
constexpr double kInkGamma = 1.45;
// A glyph's bitmap larger than this many ems each way is a damaged outline.
constexpr double kMostGlyphEms = 4.0;
// Widths compared with this much slack, so that a line exactly as wide as the
// box is not wrapped by rounding.
constexpr float kFitSlack = 0.01f;
// Bold faces: OS/2 weight class from semibold up, or the head table's bit.
constexpr int kBoldWeightClass = 600;
constexpr int kMacStyleBold = 1;
// Family names in the name table: the legacy family and the typographic one.
constexpr int kNameFamily = 1;
constexpr int kNameTypographicFamily = 16;
constexpr int kPlatformMac = 1;
constexpr int kPlatformWindows = 3;
constexpr int kLanguageKorean = 0x0412;
constexpr int kLanguageEnglishUs = 0x0409;

constexpr char32_t kReplacement = 0xfffd;

// Big-endian reads, each checked against the end of the data.
struct Bytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    bool has(std::size_t offset, std::size_t length) const {
        return offset <= size && length <= size - offset;
    }
    std::uint16_t u16(std::size_t at) const {
        return has(at, 2) ? std::uint16_t(data[at] << 8 | data[at + 1]) : 0;
    }
    std::int16_t i16(std::size_t at) const { return std::int16_t(u16(at)); }
    std::uint32_t u32(std::size_t at) const {
        return has(at, 4) ? std::uint32_t(u16(at)) << 16 | u16(at + 2) : 0;
    }
};

struct Table {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool found = false;
};

// The tables of the face whose directory starts at start; nothing when the
// directory or any table lies outside the data.
std::optional<std::unordered_map<std::uint32_t, Table>> readDirectory(Bytes bytes,
                                                                      std::size_t start) {
    constexpr std::size_t kHeader = 12;
    constexpr std::size_t kEntry = 16;
    if (!bytes.has(start, kHeader)) return std::nullopt;
    const std::size_t count = bytes.u16(start + 4);
    if (!bytes.has(start + kHeader, count * kEntry)) return std::nullopt;
    std::unordered_map<std::uint32_t, Table> tables;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = start + kHeader + i * kEntry;
        const Table table{bytes.u32(entry + 8), bytes.u32(entry + 12), true};
        if (!bytes.has(table.offset, table.length)) return std::nullopt;
        tables[bytes.u32(entry)] = table;
    }
    return tables;
}

constexpr std::uint32_t tag(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// Where each face of the file starts: one for a plain font, each listed one
// for a collection.
std::vector<std::size_t> faceStarts(Bytes bytes) {
    if (bytes.u32(0) != tag("ttcf")) return {0};
    const std::uint32_t count = bytes.u32(8);
    if (count > kMostFacesPerFile || !bytes.has(12, std::size_t(count) * 4)) return {};
    std::vector<std::size_t> starts;
    for (std::uint32_t i = 0; i < count; ++i) starts.push_back(bytes.u32(12 + 4 * i));
    return starts;
}

bool sameFamily(std::u16string_view a, std::u16string_view b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

void addUnique(std::vector<Text>& names, Text name) {
    if (name.empty()) return;
    for (const Text& n : names)
        if (sameFamily(n, name)) return;
    names.push_back(std::move(name));
}

// The family names of the name table: Korean and US English Windows names of
// the legacy and the typographic family; a Mac Roman name when there is no
// Windows one.
std::vector<Text> familyNames(Bytes bytes, const Table& name) {
    std::vector<Text> names;
    if (!name.found) return names;
    const Bytes table{bytes.data + name.offset, name.length};
    const std::size_t count = table.u16(2);
    const std::size_t strings = table.u16(4);
    constexpr std::size_t kRecord = 12;
    auto find = [&](int platform, int language, int nameId) -> Text {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = 6 + i * kRecord;
            if (!table.has(at, kRecord)) break;
            if (table.u16(at) != platform || table.u16(at + 6) != nameId) continue;
            if (language >= 0 && table.u16(at + 4) != language) continue;
            const std::size_t length = table.u16(at + 8);
            const std::size_t offset = strings + table.u16(at + 10);
            if (!table.has(offset, length)) continue;
            Text text;
            if (platform == kPlatformWindows) {
                for (std::size_t k = 0; k + 1 < length; k += 2)
                    text.push_back(char16_t(table.u16(offset + k)));
            } else {
                for (std::size_t k = 0; k < length; ++k)
                    text.push_back(char16_t(table.data[offset + k]));
            }
            return text;
        }
        return {};
    };
    for (int id : {kNameFamily, kNameTypographicFamily}) {
        addUnique(names, find(kPlatformWindows, kLanguageKorean, id));
        addUnique(names, find(kPlatformWindows, kLanguageEnglishUs, id));
    }
    if (names.empty()) addUnique(names, find(kPlatformWindows, -1, kNameFamily));
    if (names.empty()) addUnique(names, find(kPlatformMac, 0, kNameFamily));
    return names;
}

// Checks what stb_truetype reads without checking: the metrics, the glyph
// locations and the kerning pairs must lie inside their tables.
bool tablesConsistent(Bytes bytes, const std::unordered_map<std::uint32_t, Table>& tables) {
    auto get = [&](const char(&name)[5]) {
        const auto it = tables.find(tag(name));
        return it == tables.end() ? Table{} : it->second;
    };
    const Table head = get("head"), hhea = get("hhea"), maxp = get("maxp"), hmtx = get("hmtx");
    const Table cmap = get("cmap"), loca = get("loca"), glyf = get("glyf"), cff = get("CFF ");
    constexpr std::size_t kHeadLength = 54, kHheaLength = 36, kMaxpLength = 6;
    if (head.length < kHeadLength || hhea.length < kHheaLength || maxp.length < kMaxpLength ||
        cmap.length < 4 || !hmtx.found)
        return false;
    const std::size_t glyphs = bytes.u16(maxp.offset + 4);
    const std::size_t longMetrics = bytes.u16(hhea.offset + 34);
    if (glyphs == 0 || longMetrics == 0) return false;
    const std::size_t shortMetrics = glyphs > longMetrics ? glyphs - longMetrics : 0;
    if (hmtx.length < longMetrics * 4 + shortMetrics * 2) return false;
    const std::size_t maps = bytes.u16(cmap.offset + 2);
    if (cmap.length < 4 + maps * 8) return false;
    for (std::size_t i = 0; i < maps; ++i) {
        const std::size_t sub = bytes.u32(cmap.offset + 4 + i * 8 + 4);
        if (sub + 8 > cmap.length) return false;
        const int format = bytes.u16(cmap.offset + sub);
        const std::size_t length =
            format >= 8 ? bytes.u32(cmap.offset + sub + 4) : bytes.u16(cmap.offset + sub + 2);
        if (sub + length > cmap.length) return false;
    }
    if (cff.found) return true;
    if (!loca.found || !glyf.found) return false;
    const bool longOffsets = bytes.i16(head.offset + 50) != 0;
    if (loca.length < (glyphs + 1) * (longOffsets ? 4 : 2)) return false;
    std::size_t previous = 0;
    for (std::size_t g = 0; g <= glyphs; ++g) {
        const std::size_t at =
            longOffsets ? bytes.u32(loca.offset + g * 4) : bytes.u16(loca.offset + g * 2) * 2u;
        if (at < previous || at > glyf.length) return false;
        previous = at;
    }
    return true;
}

// The kerning stb_truetype reads: the pairs of the first subtable.
bool kerningConsistent(Bytes bytes, const Table& kern) {
    if (kern.length < 18) return false;
    const std::size_t pairs = bytes.u16(kern.offset + 10);
    return kern.length >= 18 + pairs * 6;
}

}  // namespace

struct FontLibrary::Face {
    std::shared_ptr<std::vector<unsigned char>> data;
    std::size_t size = 0;  // without the slack
    stbtt_fontinfo info{};
    std::vector<Text> families;
    bool bold = false;
    bool trueTypeOutlines = false;
    int ascent = 0;   // font units above the baseline
    int descent = 0;  // font units below it, positive
    // Per glyph, once checked: 1 outline readable, 2 damaged.
    mutable std::vector<std::uint8_t> glyphChecked;

    float scale(double pixelSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize));
    }
    int glyphFor(char32_t c) const {
        const int glyph = stbtt_FindGlyphIndex(&info, int(c));
        return glyph < info.numGlyphs ? glyph : 0;
    }
    bool outlineReadable(int glyph, int depth = 0) const;
};

// Whether stb_truetype can read the glyph's outline within its bytes: the
// points of a simple glyph fit, the parts of a composite exist and do not
// loop back.
bool FontLibrary::Face::outlineReadable(int glyph, int depth) const {
    if (!trueTypeOutlines) return true;
    if (glyph < 0 || glyph >= info.numGlyphs || depth > kMostGlyphNesting) return false;
    if (glyphChecked.empty()) glyphChecked.assign(std::size_t(info.numGlyphs), 0);
    if (glyphChecked[glyph] != 0) return glyphChecked[glyph] == 1;
    const Bytes bytes{data->data(), size};
    const bool longOffsets = info.indexToLocFormat != 0;
    auto location = [&](int g) -> std::size_t {
        return longOffsets ? bytes.u32(info.loca + g * 4) : bytes.u16(info.loca + g * 2) * 2u;
    };
    const std::size_t begin = info.glyf + location(glyph);
    const std::size_t end = info.glyf + location(glyph + 1);
    const Bytes g{bytes.data + begin, end - begin};
    bool ok = true;
    if (g.size != 0) {
        constexpr std::size_t kHeader = 10;
        const int contours = g.i16(0);
        std::size_t at = kHeader;
        if (contours >= 0) {
            const std::size_t points = contours == 0 ? 0 : g.u16(at + (contours - 1) * 2) + 1u;
            at += std::size_t(contours) * 2;
            at += 2 + g.u16(at);
            std::size_t xBytes = 0, yBytes = 0, p = 0;
            while (p < points && at < g.size) {
                const int flag = g.data[at++];
                std::size_t repeat = 1;
                if ((flag & 8) && at < g.size) repeat += g.data[at++];
                xBytes += repeat * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
                yBytes += repeat * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
                p += repeat;
            }
            ok = p >= points && g.has(at, xBytes + yBytes);
        } else {
            constexpr int kWordArgs = 1, kScale = 8, kMore = 0x20, kXyScale = 0x40,
                          kTwoByTwo = 0x80;
            for (bool more = true; ok && more;) {
                ok = g.has(at, 4);
                const int flags = g.u16(at);
                const int part = g.u16(at + 2);
                at += 4 + ((flags & kWordArgs) ? 4 : 2);
                at += (flags & kScale) ? 2 : (flags & kXyScale) ? 4 : (flags & kTwoByTwo) ? 8 : 0;
                ok = ok && at <= g.size && outlineReadable(part, depth + 1);
                more = (flags & kMore) != 0;
            }
        }
    }
    glyphChecked[glyph] = ok ? 1 : 2;
    return ok;
}

// Coverage bitmaps of glyphs as drawn at one size and sub-pixel phase.
struct FontLibrary::GlyphCache {
    struct Key {
        int face = 0;
        int glyph = 0;
        float pixelSize = 0;
        int phase = 0;
        bool emboldened = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint32_t size = 0;
            std::memcpy(&size, &k.pixelSize, sizeof size);
            std::size_t h = std::size_t(k.face) * 0x9e3779b97f4a7c15ull;
            h ^= std::size_t(k.glyph) + 0x9e3779b9u + (h << 6) + (h >> 2);
            h ^= std::size_t(size) + 0x9e3779b9u + (h << 6) + (h >> 2);
            h ^= std::size_t(k.phase * 2 + k.emboldened) + 0x9e3779b9u + (h << 6) + (h >> 2);
            return h;
        }
    };
    struct Glyph {
        int left = 0;  // pixels from the pen to the bitmap's left edge
        int top = 0;   // pixels from the baseline to its top edge (negative: above)
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };

    GlyphCache() {
        for (std::size_t c = 0; c < contrast.size(); ++c)
            contrast[c] = std::uint8_t(std::lround(255 * std::pow(double(c) / 255, 1 / kInkGamma)));
    }

    std::unordered_map<Key, Glyph, KeyHash> glyphs;
    std::size_t bytes = 0;
    // Coverage as drawn: partly covered pixels darkened.
    std::array<std::uint8_t, 256> contrast{};
};

FontLibrary::FontLibrary() : cache_(std::make_unique<GlyphCache>()) {}
FontLibrary::~FontLibrary() = default;

std::vector<Text> FontLibrary::addFile(const std::filesystem::path& file) {
    // Read whole at once: a byte at a time is slow where streams are (the web).
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    // Room for the slack addData adds, so the bytes are not copied again.
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(size) + kReadSlack);
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return addData(std::move(bytes));
}

std::vector<Text> FontLibrary::addData(std::vector<unsigned char> bytes) {
    const std::size_t size = bytes.size();
    bytes.resize(size + kReadSlack, 0);
    auto data = std::make_shared<std::vector<unsigned char>>(std::move(bytes));
    const Bytes all{data->data(), size};
    std::vector<Text> added;
    for (const std::size_t start : faceStarts(all)) {
        const auto tables = readDirectory(all, start);
        if (!tables || !tablesConsistent(all, *tables)) continue;
        auto face = std::make_unique<Face>();
        face->data = data;
        face->size = size;
        if (!stbtt_InitFont(&face->info, data->data(), int(start))) continue;
        // Kerning from the kern table only: its pairs are checked above, the
        // positioning table's are not.
        face->info.gpos = 0;
        auto get = [&](const char(&name)[5]) {
            const auto it = tables->find(tag(name));
            return it == tables->end() ? Table{} : it->second;
        };
        if (!kerningConsistent(all, get("kern"))) face->info.kern = 0;
        face->trueTypeOutlines = face->info.glyf != 0;
        face->families = familyNames(all, get("name"));
        if (face->families.empty()) continue;
        const Table head = get("head"), hhea = get("hhea"), os2 = get("OS/2");
        constexpr std::size_t kOs2Weight = 4, kOs2WinAscent = 74, kOs2WinDescent = 76;
        constexpr std::size_t kHeadMacStyle = 44;
        const int weight = os2.length >= kOs2Weight + 2 ? all.u16(os2.offset + kOs2Weight) : 0;
        face->bold = weight >= kBoldWeightClass ||
                     (all.u16(head.offset + kHeadMacStyle) & kMacStyleBold) != 0;
        // The Windows ascent and descent, as GDI lays out lines; the
        // horizontal header's where a face has no OS/2 table.
        if (os2.length >= kOs2WinDescent + 2) {
            face->ascent = all.u16(os2.offset + kOs2WinAscent);
            face->descent = all.u16(os2.offset + kOs2WinDescent);
        } else {
            face->ascent = all.i16(hhea.offset + 4);
            face->descent = -all.i16(hhea.offset + 6);
        }
        for (const Text& family : face->families) addUnique(added, family);
        faces_.push_back(std::move(face));
    }
    return added;
}

std::optional<int> FontLibrary::findFace(std::u16string_view family, bool bold) const {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const Face& face = *faces_[i];
        if (face.bold != bold) continue;
        for (const Text& name : face.families)
            if (sameFamily(name, family)) return int(i);
    }
    return std::nullopt;
}

TextStyle FontLibrary::style(const std::vector<Text>& families, double pixelSize, bool bold) const {
    TextStyle style;
    style.library = this;
    style.pixelSize = pixelSize;
    style.emboldened = bold;
    for (const Text& family : families) {
        // The weight asked for, else the other one.
        std::optional<int> face = findFace(family, bold);
        if (!face) face = findFace(family, !bold);
        if (face && std::find(style.faces.begin(), style.faces.end(), *face) == style.faces.end())
            style.faces.push_back(*face);
    }
    return style;
}

// Lays texts out and draws them with one style.
class TextPainter {
  public:
    explicit TextPainter(const TextStyle& style)
        : style_(style), library_(*style.library), main_(face(style.faces.front())) {
        const float scale = main_.scale(style.pixelSize);
        ascent_ = int(std::lround(main_.ascent * scale));
        // Ascent and descent rounded each, so that descenders fit in the line.
        lineHeight_ = std::max(1, ascent_ + int(std::lround(main_.descent * scale)));
        emboldenPixels_ = std::max(kLeastEmboldenPixels, float(style.pixelSize * kEmboldenPerEm));
    }

    struct Item {
        enum class Kind { Glyph, Space, Break, Nothing } kind = Kind::Glyph;
        int face = 0;
        int glyph = 0;
        float advance = 0;
        float kernBefore = 0;  // with the item before, when both come from one face
    };
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;  // without the spaces it ends in
        float width = 0;
    };

    std::vector<Item> shape(std::u16string_view text) const {
        text = text.substr(0, std::min(text.size(), kMostCharsLaidOut));
        std::vector<Item> items;
        items.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
                text[i + 1] < 0xe000) {
                c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
            } else if (c >= 0xd800 && c < 0xe000) {
                c = kReplacement;
            }
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                items.push_back({Item::Kind::Break});
                continue;
            }
            if (c < 0x20 || c == 0x7f) {
                items.push_back({Item::Kind::Nothing});
                continue;
            }
            Item item = glyphItem(c);
            if (c == u' ') item.kind = Item::Kind::Space;
            if (!items.empty() && items.back().kind != Item::Kind::Break &&
                items.back().kind != Item::Kind::Nothing && items.back().face == item.face) {
                const Face& f = face(item.face);
                item.kernBefore =
                    float(stbtt_GetGlyphKernAdvance(&f.info, items.back().glyph, item.glyph)) *
                    f.scale(style_.pixelSize);
            }
            items.push_back(item);
        }
        return items;
    }

    // Greedy lines: a word that overflows goes to the next line, a word wider
    // than a whole line breaks before the character that overflows.
    std::vector<Line> breakLines(const std::vector<Item>& items, float maxWidth) const {
        std::vector<Line> lines;
        std::size_t start = 0;
        float pen = 0;
        float ink = 0;
        bool afterSpace = false;
        bool spaceOnLine = false;
        std::size_t spaceStart = 0;  // the spaces before the line's last word
        std::size_t wordStart = 0;   // that word's first item
        float inkBeforeSpace = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            if (item.kind == Item::Kind::Break) {
                lines.push_back({start, endOfInk(items, start, i), ink});
                start = i + 1;
                pen = ink = 0;
                afterSpace = spaceOnLine = false;
                continue;
            }
            float step = item.advance + (i > start ? item.kernBefore : 0);
            if (item.kind == Item::Kind::Space) {
                if (!afterSpace) {
                    spaceStart = i;
                    inkBeforeSpace = ink;
                }
                afterSpace = true;
                pen += step;
                continue;
            }
            if (afterSpace) {
                wordStart = i;
                spaceOnLine = true;
                afterSpace = false;
            }
            if (pen + step > maxWidth + kFitSlack && i > start) {
                if (spaceOnLine) {
                    if (spaceStart > start) lines.push_back({start, spaceStart, inkBeforeSpace});
                    start = wordStart;
                } else {
                    lines.push_back({start, i, ink});
                    start = i;
                }
                spaceOnLine = false;
                pen = advanceOf(items, start, i);
                step = item.advance + (i > start ? item.kernBefore : 0);
            }
            pen += step;
            if (item.kind == Item::Kind::Glyph) ink = pen;
        }
        lines.push_back({start, endOfInk(items, start, items.size()), ink});
        return lines;
    }

    Size measure(std::u16string_view text, int width) const {
        const std::vector<Item> items = shape(text);
        const std::vector<Line> lines = breakLines(items, float(width));
        float widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        return {int(std::ceil(widest - kFitSlack)), int(lines.size()) * lineHeight_};
    }

    // The text as one line: its advance, and where its glyphs' ink starts and
    // ends below the top of a box it is drawn into.
    struct OneLine {
        float width = 0;
        int inkTop = 0;
        int inkBottom = 0;
    };
    OneLine oneLine(std::u16string_view text) const {
        const std::vector<Item> items = shape(text);
        OneLine line;
        line.width = advanceOf(items, 0, endOfInk(items, 0, items.size()));
        float above = 0, below = 0;
        for (const Item& item : items) {
            if (item.kind != Item::Kind::Glyph) continue;
            const Face& f = face(item.face);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (!f.outlineReadable(item.glyph) ||
                stbtt_GetGlyphBox(&f.info, item.glyph, &x0, &y0, &x1, &y1) == 0)
                continue;
            const float scale = f.scale(style_.pixelSize);
            above = std::max(above, float(y1) * scale);
            below = std::max(below, -float(y0) * scale);
        }
        line.inkTop = ascent_ - int(std::ceil(above));
        line.inkBottom = ascent_ + int(std::ceil(below));
        return line;
    }

    void draw(Picture& target, const Rect& box, const Rect& clip, std::u16string_view text,
              Color color, TextAlign align) const {
        const Rect area = clip.intersected(box).intersected(target.rect());
        if (area.isEmpty()) return;
        const std::vector<Item> items = shape(text);
        const std::vector<Line> lines = breakLines(items, float(box.width()));
        // Accents and descenders may reach a line beyond its own height.
        const int reach = 2 * lineHeight_;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const int baseline = box.top() + ascent_ + int(l) * lineHeight_;
            if (baseline - reach > area.bottom()) break;
            if (baseline + reach < area.top()) continue;
            const Line& line = lines[l];
            float pen = float(box.left());
            if (align == TextAlign::Centre)
                pen += std::round((float(box.width()) - line.width) / 2);
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const Item& item = items[i];
                if (i > line.begin) pen += item.kernBefore;
                if (item.kind == Item::Kind::Glyph)
                    drawGlyph(target, area, item, pen, baseline, color);
                pen += item.advance;
            }
        }
    }

  private:
    using Face = FontLibrary::Face;
    using Glyph = FontLibrary::GlyphCache::Glyph;

    const Face& face(int index) const { return *library_.faces_[std::size_t(index)]; }
    bool emboldens(const Face& f) const { return style_.emboldened && !f.bold; }

    Item glyphItem(char32_t c) const {
        Item item;
        item.face = style_.faces.front();
        for (const int index : style_.faces) {
            const int glyph = face(index).glyphFor(c);
            if (glyph != 0) {
                item.face = index;
                item.glyph = glyph;
                break;
            }
        }
        const Face& f = face(item.face);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f.info, item.glyph, &advance, &bearing);
        item.advance = float(advance) * f.scale(style_.pixelSize);
        if (emboldens(f)) item.advance += emboldenPixels_;
        return item;
    }

    static std::size_t endOfInk(const std::vector<Item>& items, std::size_t begin,
                                std::size_t end) {
        while (end > begin && items[end - 1].kind == Item::Kind::Space) --end;
        return end;
    }
    static float advanceOf(const std::vector<Item>& items, std::size_t begin, std::size_t end) {
        float pen = 0;
        for (std::size_t i = begin; i < end; ++i)
            pen += items[i].advance + (i > begin ? items[i].kernBefore : 0);
        return pen;
    }

    const Glyph& glyph(const Item& item, int phase) const {
        FontLibrary::GlyphCache& cache = *library_.cache_;
        const FontLibrary::GlyphCache::Key key{item.face, item.glyph, float(style_.pixelSize),
                                               phase, emboldens(face(item.face))};
        if (const auto it = cache.glyphs.find(key); it != cache.glyphs.end()) return it->second;
        Glyph made = rasterise(key);
        if (cache.bytes > kGlyphCacheBytes) {
            cache.glyphs.clear();
            cache.bytes = 0;
        }
        cache.bytes += made.coverage.size() + kGlyphOverheadBytes;
        return cache.glyphs.emplace(key, std::move(made)).first->second;
    }

    Glyph rasterise(const FontLibrary::GlyphCache::Key& key) const {
        const Face& f = face(key.face);
        Glyph out;
        if (!f.outlineReadable(key.glyph)) return out;
        const float scale = f.scale(key.pixelSize);
        const float shift = float(key.phase) / kSubpixelPhases;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&f.info, key.glyph, scale, scale, shift, 0, &x0, &y0, &x1,
                                        &y1);
        const int most = int(std::ceil(key.pixelSize * kMostGlyphEms)) + 2;
        const int width = x1 - x0, height = y1 - y0;
        if (width <= 0 || height <= 0 || width > most || height > most) return out;
        std::vector<std::uint8_t> coverage(std::size_t(width) * height);
        stbtt_MakeGlyphBitmapSubpixel(&f.info, coverage.data(), width, height, width, scale, scale,
                                      shift, 0, key.glyph);
        const auto& contrast = library_.cache_->contrast;
        for (std::uint8_t& c : coverage) c = contrast[c];
        out.left = x0;
        out.top = y0;
        out.height = height;
        if (!key.emboldened) {
            out.width = width;
            out.coverage = std::move(coverage);
            return out;
        }
        // Synthetic bold: each stroke widened to the right, the glyph's
        // coverage taken at its strongest over shifts from none to
        // emboldenPixels_ (the last, fractional one interpolated).
        const int whole = int(emboldenPixels_);
        const int part = int(std::lround((emboldenPixels_ - float(whole)) * 255));
        out.width = width + whole + (part > 0 ? 1 : 0);
        out.coverage.assign(std::size_t(out.width) * height, 0);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = coverage.data() + std::size_t(y) * width;
            std::uint8_t* to = out.coverage.data() + std::size_t(y) * out.width;
            for (int s = 0; s <= whole; ++s)
                for (int x = 0; x < width; ++x) to[x + s] = std::max(to[x + s], from[x]);
            if (part == 0) continue;
            for (int x = 0; x <= width; ++x) {
                const int here = x < width ? from[x] : 0;
                const int before = x > 0 ? from[x - 1] : 0;
                const int shifted = (here * (255 - part) + before * part + 127) / 255;
                to[x + whole] = std::uint8_t(std::max<int>(to[x + whole], shifted));
            }
        }
        return out;
    }

    void drawGlyph(Picture& target, const Rect& area, const Item& item, float pen, int baseline,
                   Color color) const {
        int x = int(std::floor(pen));
        int phase = int(std::lround((pen - float(x)) * kSubpixelPhases));
        if (phase == kSubpixelPhases) {
            ++x;
            phase = 0;
        }
        const Glyph& g = glyph(item, phase);
        const Rect where = Rect(x + g.left, baseline + g.top, g.width, g.height).intersected(area);
        if (where.isEmpty()) return;
        const int red = color.red, green = color.green, blue = color.blue;
        const int left = where.left(), right = where.left() + where.width();
        for (int y = where.top(); y < where.top() + where.height(); ++y) {
            const std::uint8_t* cover = g.coverage.data() +
                                        std::size_t(y - baseline - g.top) * g.width +
                                        (left - x - g.left);
            std::uint32_t* row = target.row(y);
            for (int px = left; px < right; ++px) {
                const int a = cover[px - left];
                if (a == 0) continue;
                const std::uint32_t d = row[px];
                auto mix = [a](int source, std::uint32_t dest) {
                    return std::uint32_t((source * a + int(dest & 0xff) * (255 - a) + 127) / 255);
                };
                row[px] =
                    0xff000000u | mix(red, d >> 16) << 16 | mix(green, d >> 8) << 8 | mix(blue, d);
            }
        }
    }

    const TextStyle& style_;
    const FontLibrary& library_;
    const Face& main_;
    int ascent_ = 0;
    int lineHeight_ = 1;
    float emboldenPixels_ = kLeastEmboldenPixels;
};

void drawText(Picture& target, const Rect& box, const Rect& clip, std::u16string_view text,
              const TextStyle& style, Color color, TextAlign align) {
    if (style.isEmpty() || text.empty() || box.isEmpty()) return;
    TextPainter(style).draw(target, box, clip, text, color, align);
}

Size measureText(std::u16string_view text, const TextStyle& style, int width) {
    if (style.isEmpty() || text.empty() || width <= 0) return {};
    return TextPainter(style).measure(text, width);
}

namespace {

// Smaller sizes tried, each this much below the last, until a line fits:
// glyphs are placed on whole pixels, so a size scaled by the exact ratio can
// still be a pixel too large.
constexpr double kShrinkStep = 0.97;
constexpr int kMostShrinkSteps = 8;

std::u16string oneLineText(std::u16string_view text) {
    std::u16string line(text.substr(0, std::min(text.size(), kMostCharsLaidOut)));
    for (char16_t& c : line)
        if (c == u'\r' || c == u'\n') c = u' ';
    return line;
}

// Pixels kept clear around a line that had to be fitted, so that its ink
// is seen to end rather than to run into the label's edge.
constexpr int kFitMargin = 2;

bool fitsWhole(const TextPainter::OneLine& line, Size box) {
    return line.width <= float(box.width) + kFitSlack && line.inkTop >= 0 &&
           line.inkBottom <= box.height;
}

struct Fitted {
    double factor = 1;
    TextPainter::OneLine line;
};

Fitted fitOneLine(std::u16string_view line, const TextStyle& style, Size box, double least) {
    Fitted fitted{1, TextPainter(style).oneLine(line)};
    if (fitsWhole(fitted.line, box)) return fitted;
    box = {box.width - 2 * kFitMargin, box.height - 2 * kFitMargin};
    const TextPainter::OneLine& natural = fitted.line;
    const int inkHeight = std::max(1, natural.inkBottom - natural.inkTop);
    double factor = std::min(1.0, double(box.height) / inkHeight);
    if (natural.width > 0) factor = std::min(factor, double(box.width) / natural.width);
    for (int step = 0;; ++step) {
        factor = std::max(factor, least);
        TextStyle smaller = style;
        smaller.pixelSize = style.pixelSize * factor;
        fitted = {factor, TextPainter(smaller).oneLine(line)};
        const int height = fitted.line.inkBottom - fitted.line.inkTop;
        const bool fits = fitted.line.width <= float(box.width) + kFitSlack && height <= box.height;
        if (fits || factor <= least || step == kMostShrinkSteps) return fitted;
        factor *= kShrinkStep;
    }
}

}  // namespace

double oneLineFactor(std::u16string_view text, const TextStyle& style, Size box, double least) {
    if (style.isEmpty() || text.empty() || box.width <= 0 || box.height <= 0) return 1;
    return fitOneLine(oneLineText(text), style, box, least).factor;
}

void drawTextOnOneLine(Picture& target, const Rect& box, const Rect& clip, std::u16string_view text,
                       const TextStyle& style, double least, Color color, TextAlign align) {
    if (style.isEmpty() || text.empty() || box.isEmpty()) return;
    const std::u16string line = oneLineText(text);
    const Fitted fitted = fitOneLine(line, style, box.size(), least);
    TextStyle drawn = style;
    drawn.pixelSize = style.pixelSize * fitted.factor;
    // Laid out in a box wide enough that the line never wraps, centred on
    // the label's own; drawn only inside the label.
    const int width = std::max(box.width(), int(std::ceil(fitted.line.width)) + 2);
    int left = box.left();
    if (align == TextAlign::Centre) left -= (width - box.width()) / 2;
    int top = box.top();
    if (fitted.factor < 1 || !fitsWhole(fitted.line, box.size())) {
        const int inkHeight = fitted.line.inkBottom - fitted.line.inkTop;
        top += (box.height() - inkHeight) / 2 - fitted.line.inkTop;
    }
    // Tall enough to reach the label's bottom from wherever the line starts.
    const Rect layout(left, top, width, std::max(box.height(), box.top() + box.height() - top));
    TextPainter(drawn).draw(target, layout, clip.intersected(box), line, color, align);
}

}  // namespace tk
