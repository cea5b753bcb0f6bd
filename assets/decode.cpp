// JPEG, GIF, BMP and PNG through stb_image, compiled into this file alone
// with only those four formats. It reads from memory, never from files.

#include "assets/decode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS assets::kMaxPictureSide
// Its assertions check its own invariants, and each is followed by a clean
// error return where bad data could reach it: never let one end the program.
#define STBI_ASSERT(x) ((void)sizeof(x))
#include <stb/stb_image.h>

namespace assets {

namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
using StbPixels = std::unique_ptr<stbi_uc, StbFree>;

[[noreturn]] void fail(const char* what) {
    const char* reason = stbi_failure_reason();
    throw DecodeError(std::string(what) + ": " + (reason ? reason : "unknown"));
}

int checkedLength(std::span<const unsigned char> bytes) {
    if (bytes.empty()) throw DecodeError("picture data is empty");
    if (bytes.size() > std::size_t(INT32_MAX)) throw DecodeError("picture data is too large");
    return int(bytes.size());
}

// One row of stb's output of Channels bytes a pixel as 0xAARRGGBB. Kept out
// of line: a page's compiler speeds up a function between calls, so a
// picture's later rows get the fast code.
template <int Channels>
[[gnu::noinline]] void convertRow(const stbi_uc* in, int width, std::uint32_t* out) {
    for (int x = 0; x < width; ++x, in += Channels) {
        std::uint32_t r, g, b, a = 0xff;
        if constexpr (Channels <= 2) {
            r = g = b = in[0];
            if constexpr (Channels == 2) a = in[1];
        } else {
            r = in[0], g = in[1], b = in[2];
            if constexpr (Channels == 4) a = in[3];
        }
        out[x] = a << 24 | r << 16 | g << 8 | b;
    }
}

// The part inside `part` of stb's output of `width` pixels a row and
// `channels` bytes a pixel.
tk::Picture toPicture(const stbi_uc* data, int width, int channels, const tk::Rect& part) {
    tk::Picture picture(part.width(), part.height());
    const std::size_t stride = std::size_t(width) * std::size_t(channels);
    for (int y = 0; y < part.height(); ++y) {
        const stbi_uc* in = data + std::size_t(part.top() + y) * stride +
                            std::size_t(part.left()) * std::size_t(channels);
        std::uint32_t* out = picture.row(y);
        switch (channels) {
            case 1:
                convertRow<1>(in, part.width(), out);
                break;
            case 2:
                convertRow<2>(in, part.width(), out);
                break;
            case 3:
                convertRow<3>(in, part.width(), out);
                break;
            default:
                convertRow<4>(in, part.width(), out);
                break;
        }
    }
    return picture;
}

bool isJpeg(std::span<const unsigned char> b) {
    return b.size() >= 2 && b[0] == 0xff && b[1] == 0xd8;
}

// This stb_image trusts the code counts of a JPEG's Huffman tables: counts
// adding up to more than the 256 symbols a table holds make it write past
// the table. Every table it could read follows the two bytes ff c4, so each
// such place is read as stb would read a table segment there, and the
// picture is refused before stb sees it. (Elsewhere in a good JPEG those
// bytes cannot occur: coded data escapes every ff.)
void checkHuffmanTables(std::span<const unsigned char> b) {
    constexpr unsigned char kDht = 0xc4;
    constexpr std::size_t kSymbols = 256, kLengths = 16;
    for (std::size_t at = 0; at + 4 <= b.size(); ++at) {
        if (b[at] != 0xff || b[at + 1] != kDht) continue;
        // the segment's length counts itself
        std::ptrdiff_t left = (std::ptrdiff_t(b[at + 2]) << 8 | b[at + 3]) - 2;
        std::size_t table = at + 4;
        while (left > 0 && table + 1 + kLengths <= b.size()) {
            std::size_t symbols = 0;
            for (std::size_t i = 0; i < kLengths; ++i) symbols += b[table + 1 + i];
            if (symbols > kSymbols) throw DecodeError("JPEG Huffman table is damaged");
            table += 1 + kLengths + symbols;
            left -= std::ptrdiff_t(1 + kLengths + symbols);
        }
    }
}

// Where a baseline JPEG says how many rows it has, and where its one scan's
// coded data starts; nothing when the file is not of that simple form
// (progressive, several scans, restart markers), which is then decoded whole.
struct JpegLayout {
    std::size_t heightAt = 0;  // the two bytes of the frame header's row count
    int height = 0;
    std::size_t scanDataAt = 0;
};

std::optional<JpegLayout> baselineLayout(std::span<const unsigned char> b) {
    constexpr unsigned char kSof0 = 0xc0, kSof1 = 0xc1, kDht = 0xc4, kSoi = 0xd8, kSos = 0xda,
                            kDri = 0xdd;
    if (b.size() < 4 || b[0] != 0xff || b[1] != kSoi) return std::nullopt;
    std::optional<JpegLayout> layout;
    int components = 0;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xff) return std::nullopt;
        const unsigned char marker = b[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = std::size_t(b[at + 2]) << 8 | b[at + 3];
        if (length < 2 || at + 2 + length > b.size()) return std::nullopt;
        if (marker == kDri) return std::nullopt;
        if (marker >= 0xc0 && marker <= 0xcf && marker != kDht && marker != 0xc8 &&
            marker != 0xcc) {
            if ((marker != kSof0 && marker != kSof1) || length < 8) return std::nullopt;
            layout = JpegLayout{at + 5, int(b[at + 5]) << 8 | b[at + 6], 0};
            components = b[at + 9];
        } else if (marker == kSos) {
            // One interleaved scan holds every component of a sequential JPEG.
            if (!layout || length < 3 || b[at + 4] != components) return std::nullopt;
            layout->scanDataAt = at + 2 + length;
            return layout;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// Feeds stb a JPEG whose frame header claims fewer rows, so that it
// allocates and decodes only those. stb then stops in the middle of the
// coded data and looks for the next marker, asking first whether the data
// has ended: from that question on, the reader gives it the end-of-image
// marker. Coded bytes go out one at a time so that none of them sits in
// stb's own buffer at that point.
class TopRowsReader {
  public:
    TopRowsReader(std::span<const unsigned char> bytes, const JpegLayout& layout, int height)
        : bytes_(bytes),
          layout_(layout),
          height_{std::uint8_t(height >> 8), std::uint8_t(height)} {}

    static int read(void* user, char* data, int size) {
        return static_cast<TopRowsReader*>(user)->read(data, size);
    }
    static void skip(void* user, int n) { static_cast<TopRowsReader*>(user)->skip(n); }
    static int eof(void* user) { return static_cast<TopRowsReader*>(user)->eof(); }

  private:
    static constexpr unsigned char kEndOfImage[] = {0xff, 0xd9};

    int read(char* data, int size) {
        if (finishing_) {
            const int n = std::min(size, int(sizeof kEndOfImage) - endServed_);
            std::memcpy(data, kEndOfImage + endServed_, std::size_t(n));
            endServed_ += n;
            return n;
        }
        std::size_t n = pos_ < layout_.scanDataAt ? layout_.scanDataAt - pos_ : 1;
        n = std::min({n, std::size_t(std::max(size, 0)), bytes_.size() - pos_});
        std::memcpy(data, bytes_.data() + pos_, n);
        for (std::size_t i = 0; i < 2; ++i) {
            const std::size_t at = layout_.heightAt + i;
            if (at >= pos_ && at < pos_ + n) data[at - pos_] = char(height_[i]);
        }
        pos_ += n;
        return int(n);
    }

    void skip(int n) {
        const auto moved = std::ptrdiff_t(pos_) + n;
        pos_ = std::size_t(std::clamp<std::ptrdiff_t>(moved, 0, std::ptrdiff_t(bytes_.size())));
    }

    int eof() {
        if (pos_ >= bytes_.size()) return 1;  // cut short: stb reads zeros from here on
        if (!finishing_ && pos_ >= layout_.scanDataAt) {
            finishing_ = true;
            return 0;
        }
        return finishing_ && endServed_ == int(sizeof kEndOfImage);
    }

    std::span<const unsigned char> bytes_;
    JpegLayout layout_;
    std::uint8_t height_[2];
    std::size_t pos_ = 0;
    bool finishing_ = false;
    int endServed_ = 0;
};

}  // namespace

tk::Picture decodePicture(std::span<const unsigned char> bytes) {
    const int length = checkedLength(bytes);
    if (isJpeg(bytes)) checkHuffmanTables(bytes);
    int width = 0, height = 0, channels = 0;
    const StbPixels pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 0));
    if (!pixels) fail("picture cannot be decoded");
    return toPicture(pixels.get(), width, channels, {0, 0, width, height});
}

tk::Picture decodeJpegPart(std::span<const unsigned char> bytes, const tk::Rect& rect) {
    const int length = checkedLength(bytes);
    if (rect.isEmpty() || rect.right() < 0 || rect.bottom() < 0) return {};
    // Chroma is stored at half height and smoothed across rows: each row
    // also takes the stored chroma row below its own, so decode two more.
    constexpr int kRowsBelow = 2;
    const int rows = rect.bottom() + 1;
    if (isJpeg(bytes)) checkHuffmanTables(bytes);
    const std::optional<JpegLayout> layout = baselineLayout(bytes);
    int width = 0, height = 0, channels = 0;
    StbPixels pixels;
    if (layout && layout->height > rows + kRowsBelow) {
        TopRowsReader reader(bytes, *layout, rows + kRowsBelow);
        const stbi_io_callbacks callbacks{&TopRowsReader::read, &TopRowsReader::skip,
                                          &TopRowsReader::eof};
        pixels.reset(stbi_load_from_callbacks(&callbacks, &reader, &width, &height, &channels, 0));
    } else {
        pixels.reset(stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 0));
    }
    if (!pixels) fail("JPEG cannot be decoded");
    const tk::Rect part = rect.intersected({0, 0, width, height});
    if (part.isEmpty()) return {};
    return toPicture(pixels.get(), width, channels, part);
}

}  // namespace assets
