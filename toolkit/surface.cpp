#include "toolkit/surface.h"

#include <algorithm>
#include <cstring>

namespace tk {

namespace {

constexpr std::uint32_t kColourBits = 0x00ffffffu;
constexpr std::uint32_t kOpaque = 0xff000000u;

// One call a rectangle, so that the per-processor dispatch and the vector
// loops' set-up are paid once a rectangle rather than once a row. The bounds
// sit in locals so that GCC vectorises the inner loops.
[[gnu::target_clones("avx2", "default")]] void eraseRect(uchar* d0, qsizetype dstStride,
                                                         const uchar* s0, qsizetype srcStride,
                                                         int cols, int rows) {
    for (int row = 0; row < rows; ++row) {
        auto* __restrict d = reinterpret_cast<std::uint32_t*>(d0 + row * dstStride);
        const auto* __restrict s = reinterpret_cast<const std::uint32_t*>(s0 + row * srcStride);
        for (int i = 0; i < cols; ++i) d[i] = ((s[i] & ~d[i]) & kColourBits) | kOpaque;
    }
}

[[gnu::target_clones("avx2", "default")]] void invertRect(uchar* d0, qsizetype dstStride,
                                                          const uchar* s0, qsizetype srcStride,
                                                          int cols, int rows) {
    for (int row = 0; row < rows; ++row) {
        auto* __restrict d = reinterpret_cast<std::uint32_t*>(d0 + row * dstStride);
        const auto* __restrict s = reinterpret_cast<const std::uint32_t*>(s0 + row * srcStride);
        for (int i = 0; i < cols; ++i) d[i] = ((s[i] ^ d[i]) & kColourBits) | kOpaque;
    }
}

void copyRect(uchar* d0, qsizetype dstStride, const uchar* s0, qsizetype srcStride, int cols,
              int rows) {
    // Whole rows of equal layout are one block.
    if (qsizetype(cols) * 4 == dstStride && dstStride == srcStride) {
        std::memcpy(d0, s0, std::size_t(rows) * std::size_t(dstStride));
        return;
    }
    for (int row = 0; row < rows; ++row) {
        std::memcpy(d0 + row * dstStride, s0 + row * srcStride, std::size_t(cols) * 4);
    }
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

    switch (op) {
        case RasterOp::Copy:
            copyRect(d0, dstStride, s0, srcStride, cols, rows);
            break;
        case RasterOp::Erase:
            eraseRect(d0, dstStride, s0, srcStride, cols, rows);
            break;
        case RasterOp::Invert:
            invertRect(d0, dstStride, s0, srcStride, cols, rows);
            break;
    }
}

}  // namespace tk
