#include "toolkit/surface.h"

#include <algorithm>
#include <cstring>

namespace tk {

namespace {

constexpr std::uint32_t kColourBits = 0x00ffffffu;
constexpr std::uint32_t kOpaque = 0xff000000u;

// The loops keep their bounds in locals so that GCC vectorises them.
void eraseRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] = ((s[i] & ~d[i]) & kColourBits) | kOpaque;
}

void invertRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] = ((s[i] ^ d[i]) & kColourBits) | kOpaque;
}

}  // namespace

Surface::Surface(const QImage& picture) : image_(picture.convertToFormat(QImage::Format_RGB32)) {}

Surface::Surface(int width, int height) : image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::white);
}

void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            RasterOp op) {
    if (w <= 0 || h <= 0) return;
    // Clip against the source, then the destination, moving both origins together.
    int left = std::max({0, -sx, -x});
    int top = std::max({0, -sy, -y});
    int right = std::min({w, src.width() - sx, dst.width() - x});
    int bottom = std::min({h, src.height() - sy, dst.height() - y});
    if (left >= right || top >= bottom) return;

    const int cols = right - left;
    const int rows = bottom - top;
    const qsizetype dstStride = dst.image().bytesPerLine();
    const qsizetype srcStride = src.image().bytesPerLine();
    uchar* dstBits = dst.image().bits();  // detaches once, never per row
    const uchar* srcBits = src.image().constBits();
    uchar* d0 = dstBits + qsizetype(y + top) * dstStride + qsizetype(x + left) * 4;
    const uchar* s0 = srcBits + qsizetype(sy + top) * srcStride + qsizetype(sx + left) * 4;

    for (int row = 0; row < rows; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(d0 + row * dstStride);
        const auto* s = reinterpret_cast<const std::uint32_t*>(s0 + row * srcStride);
        switch (op) {
            case RasterOp::Copy:
                std::memcpy(d, s, std::size_t(cols) * 4);
                break;
            case RasterOp::Erase:
                eraseRow(d, s, cols);
                break;
            case RasterOp::Invert:
                invertRow(d, s, cols);
                break;
        }
    }
}

}  // namespace tk
