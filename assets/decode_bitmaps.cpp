// The two small formats stb_image does not read: X bitmaps (the hand
// pointer) and Windows icons (the window icon). Both read only what the
// bytes hold: every offset and count is checked against the data first.

#include "assets/decode.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

namespace {

// kSeeThrough has zero alpha, so icon pixels whose AND mask bit is set come back fully
// transparent, while both X bitmap colours are opaque.
constexpr std::uint32_t kBlack = 0xff000000u;
constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kSeeThrough = 0x00000000u;

// --- X bitmap ---

std::string_view asText(std::span<const unsigned char> bytes) {
    // Views the caller's bytes as characters without copying, so the view is valid only while that
    // buffer lives; all the text searches below run over it.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The number after "#define <name>_<suffix>", for the first such line.
std::optional<int> defineValue(std::string_view text, std::string_view suffix) {
    std::size_t at = 0;
    while ((at = text.find("#define", at)) != std::string_view::npos) {
        // Skips the seven characters of "#define", so the next search starts past this keyword; a
        // name that lacks the suffix hits continue and the scan moves on to the following keyword.
        at += 7;
        std::size_t nameStart = text.find_first_not_of(" \t", at);
        // A keyword with nothing after it, or a name that runs to the end of the text, ends the
        // search with no value instead of looking further.
        if (nameStart == std::string_view::npos) return std::nullopt;
        std::size_t nameEnd = text.find_first_of(" \t\r\n", nameStart);
        if (nameEnd == std::string_view::npos) return std::nullopt;
        const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
        if (!name.ends_with(suffix)) continue;
        // When only blanks follow the name, digit is npos and the digit loop never runs, so no
        // value is returned; a sign or any other character stops it the same way, so negative
        // sizes cannot come through.
        std::size_t digit = text.find_first_not_of(" \t", nameEnd);
        int value = 0;
        bool any = false;
        while (digit < text.size() && std::isdigit(static_cast<unsigned char>(text[digit]))) {
            value = value * 10 + (text[digit] - '0');
            // The bound is checked after every digit, so a long run of digits stops before int can
            // overflow: "40960" passes 4096 and fails at its last digit.
            if (value > kMaxPictureSide) return std::nullopt;
            any = true;
            ++digit;
        }
        // A 0 is still returned here as a value; decodeXbm rejects it.
        return any ? std::optional<int>(value) : std::nullopt;
    }
    return std::nullopt;
}

// The byte values between the braces: 0xNN numbers separated by commas.
std::vector<std::uint8_t> bitmapBytes(std::string_view text) {
    // Only the first brace pair counts; a missing '{' gives open npos, the search for '}' from
    // npos also gives npos, so both cases throw here.
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        throw DecodeError("X bitmap without its bytes");
    }
    std::vector<std::uint8_t> bytes;
    std::size_t at = open + 1;
    while (at < close) {
        const std::size_t start = text.find_first_not_of(" \t\r\n,", at);
        // Blanks and commas in any number separate the bytes; when none is left before the brace
        // (or none at all, npos), the list ends, so a trailing comma is accepted.
        if (start >= close) break;
        if (text.compare(start, 2, "0x") != 0 && text.compare(start, 2, "0X") != 0) {
            throw DecodeError("X bitmap byte is not a hexadecimal number");
        }
        std::size_t end = start + 2;
        unsigned value = 0;
        // Digits are read up to the first non-hex character, and the 0xff bound is checked after
        // each one: "0x0ff" gives 255, "0x100" throws on its third digit.
        while (end < close && std::isxdigit(static_cast<unsigned char>(text[end]))) {
            const char c = char(std::tolower(static_cast<unsigned char>(text[end])));
            value = value * 16 + unsigned(c <= '9' ? c - '0' : c - 'a' + 10);
            if (value > 0xff) throw DecodeError("X bitmap byte out of range");
            ++end;
        }
        if (end == start + 2) throw DecodeError("X bitmap byte without digits");
        bytes.push_back(std::uint8_t(value));
        // Any character after the digits other than a blank or comma makes the next round throw,
        // since it does not start with 0x.
        at = end;
    }
    return bytes;
}

// --- Windows icon ---

class Reader {
  public:
    explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    // Checks the range first, so every read either succeeds or throws DecodeError; the bytes are
    // then shifted in from the highest address down: bytes 01 02 with count 2 give 0x0201.
    std::uint32_t le(std::size_t at, int count) const {
        need(at, std::size_t(count));
        std::uint32_t v = 0;
        for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes_[at + std::size_t(i)];
        return v;
    }
    // Reinterprets the four bytes as two's complement, so ff ff ff ff becomes -1 and fails the
    // size checks in decodeIco rather than passing as a huge width.
    std::int32_t le32s(std::size_t at) const { return std::int32_t(le(at, 4)); }
    // Written with a subtraction so that at + count can never wrap: at is checked against the size
    // first, then count against what remains after it.
    void need(std::size_t at, std::size_t count) const {
        if (at > bytes_.size() || count > bytes_.size() - at)
            throw DecodeError("icon is cut short");
    }
    // Unchecked; decodeIco covers the whole pixel area with one need call before it uses at.
    std::uint8_t at(std::size_t i) const { return bytes_[i]; }

  private:
    std::span<const unsigned char> bytes_;
};

// Rows of a bottom-up bitmap are padded to whole 32-bit words.
constexpr std::size_t rowBytes(int width, int bits) {
    // Width 32 at 4 bits is 128 bits, 16 bytes; width 5 at 1 bit is 5 bits, rounded up to one
    // word, 4 bytes.
    return (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
}

}  // namespace

tk::Picture decodeXbm(std::span<const unsigned char> bytes) {
    const std::string_view text = asText(bytes);
    const std::optional<int> width = defineValue(text, "_width");
    const std::optional<int> height = defineValue(text, "_height");
    // Zero sizes are refused here; defineValue has already refused anything over kMaxPictureSide
    // or without digits.
    if (!width || !height || *width <= 0 || *height <= 0) {
        throw DecodeError("X bitmap without a valid size");
    }
    const std::vector<std::uint8_t> bits = bitmapBytes(text);
    // Each row starts on a whole byte: width 10 takes 2 bytes a row, with the last 6 bits of the
    // second byte unused.
    const std::size_t stride = (std::size_t(*width) + 7) / 8;
    // The byte count must match exactly; both too few and too many throw, with both counts in the
    // message.
    if (bits.size() != stride * std::size_t(*height)) {
        throw DecodeError("X bitmap holds " + std::to_string(bits.size()) + " bytes, not " +
                          std::to_string(stride * std::size_t(*height)));
    }
    tk::Picture picture(*width, *height);
    for (int y = 0; y < *height; ++y) {
        const std::uint8_t* in = bits.data() + std::size_t(y) * stride;
        std::uint32_t* out = picture.row(y);
        // Pixel x reads bit x % 8 of byte x / 8, so x = 10 is bit 2 of the row's second byte.
        for (int x = 0; x < *width; ++x) {
            // The first pixel of each byte is its lowest bit.
            out[x] = (in[x / 8] >> (x % 8)) & 1 ? kBlack : kWhite;
        }
    }
    return picture;
}

tk::Picture decodeIco(std::span<const unsigned char> bytes) {
    // The directory header is 6 bytes; the first 16-byte entry follows it, and the entry's field
    // at offset 12 holds where its image starts.
    constexpr std::size_t kDirectory = 6, kInfoHeader = 40;  // then 16 bytes an image
    const Reader r(bytes);
    // Both fields are read through the bounds check, so a file shorter than six bytes throws "icon
    // is cut short" instead of "not an icon file".
    if (r.le(0, 2) != 0 || r.le(2, 2) != 1) throw DecodeError("not an icon file");
    if (r.le(4, 2) == 0) throw DecodeError("icon file without images");
    // Only the first directory entry is used, and its offset is taken as it stands; every later
    // read is checked against the data.
    const std::size_t image = r.le(kDirectory + 12, 4);

    // The image must open with a 40-byte info header; any other header size, including image data
    // that is not a plain bitmap, is refused.
    if (r.le(image, 4) != kInfoHeader) throw DecodeError("icon image is not a plain bitmap");
    const std::int32_t width = r.le32s(image + 4);
    // The stored height counts the colour rows plus the mask rows, so it must be even: 64 for a
    // 32-row icon.
    const std::int32_t doubledHeight = r.le32s(image + 8);  // colour rows and mask rows
    const int bits = int(r.le(image + 14, 2));
    const std::uint32_t compression = r.le(image + 16, 4);
    std::uint32_t colours = r.le(image + 32, 4);
    if (width <= 0 || width > kMaxPictureSide || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxPictureSide) {
        throw DecodeError("icon image has an invalid size");
    }
    if (bits != 1 && bits != 4 && bits != 8) throw DecodeError("icon image is not indexed");
    if (compression != 0) throw DecodeError("icon image is compressed");
    // A count of 0 means a full table: 2, 16 or 256 entries for 1, 4 or 8 bits; a shorter table is
    // allowed, a longer one is not.
    if (colours == 0) colours = 1u << bits;
    if (colours > (1u << bits)) throw DecodeError("icon colour table is too long");
    const int height = doubledHeight / 2;

    // The palette of 4-byte entries follows the header, then the colour rows, then the AND mask
    // rows, each padded by rowBytes.
    const std::size_t palette = image + kInfoHeader;
    const std::size_t xorBits = palette + 4 * std::size_t(colours);
    const std::size_t xorStride = rowBytes(width, bits);
    const std::size_t andBits = xorBits + xorStride * std::size_t(height);
    const std::size_t andStride = rowBytes(width, 1);
    // One check spans the palette through the end of the last mask row, so the at calls below stay
    // inside the data; a 32×32 icon at 4 bits with 16 colours needs 64 + 512 + 128 = 704 bytes
    // after the header.
    r.need(palette, andBits + andStride * std::size_t(height) - palette);

    tk::Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::size_t xorRow = xorBits + std::size_t(height - 1 - y) * xorStride;
        const std::size_t andRow = andBits + std::size_t(height - 1 - y) * andStride;
        std::uint32_t* out = picture.row(y);
        for (int x = 0; x < width; ++x) {
            // Mask bits fill each byte from its highest bit: x = 0 reads bit 7 of the first byte,
            // x = 9 reads bit 6 of the second.
            if ((r.at(andRow + std::size_t(x) / 8) >> (7 - x % 8)) & 1) {
                out[x] = kSeeThrough;
                continue;
            }
            // Pixels fill each byte from its highest bits.
            const std::size_t bit = std::size_t(x) * std::size_t(bits);
            const unsigned index =
                (r.at(xorRow + bit / 8) >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
            // Indices past a shortened colour table throw rather than reading past it into the
            // pixel rows.
            if (index >= colours) throw DecodeError("icon pixel outside its colour table");
            // The first three bytes of the entry, lowest first, become 0xRRGGBB; the fourth byte
            // is not read, and alpha is forced to ff.
            out[x] = 0xff000000u | r.le(palette + 4 * std::size_t(index), 3);
        }
    }
    return picture;
}

}  // namespace assets
