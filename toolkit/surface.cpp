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

// Copies the rows of r that differ and returns the part that changed, so
// that a row already equal costs a comparison and no repaint.
QRect copyDifferingRows(uchar* dstBits, qsizetype dstStride, const uchar* srcBits,
                        qsizetype srcStride, const QRect& r) {
    const std::size_t bytes = std::size_t(r.width()) * 4;
    int first = -1;
    int last = -1;
    for (int row = r.top(); row <= r.bottom(); ++row) {
        uchar* d = dstBits + qsizetype(row) * dstStride + qsizetype(r.left()) * 4;
        const uchar* s = srcBits + qsizetype(row) * srcStride + qsizetype(r.left()) * 4;
        if (std::memcmp(d, s, bytes) == 0) continue;
        std::memcpy(d, s, bytes);
        if (first < 0) first = row;
        last = row;
    }
    if (first < 0) return {};
    return QRect(r.left(), first, r.width(), last - first + 1);
}

}  // namespace

void ChangeList::add(const QRect& rect) {
    if (rect.isEmpty()) return;
    if (count_ < kCapacity) {
        rects_[std::size_t(count_++)] = rect;
        return;
    }
    QRect all = rect;
    for (const QRect& r : rects_) all |= r;
    rects_[0] = all;
    count_ = 1;
}

Surface::Surface(const QImage& picture) : image_(picture.convertToFormat(QImage::Format_RGB32)) {}

Surface::Surface(int width, int height) : image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::white);
}

Surface::Surface(const Surface& other) : image_(other.image_) {}

Surface& Surface::operator=(const Surface& other) {
    if (this != &other) {
        image_ = other.image_;
        copied_ = {};
        recordWholeChange();
    }
    return *this;
}

QImage& Surface::pixels() {
    recordWholeChange();
    return image_;
}

ChangeList Surface::takeChanges() {
    ChangeList out = changes_;
    changes_.clear();
    return out;
}

void Surface::recordWrite(const QRect& rect) {
    ++generation_;
    if (logCount_ == kLogSize) {
        // The oldest write leaves the log: from now on only writes after it are known.
        completeAfter_ = log_[std::size_t(logStart_)].generation;
        logStart_ = (logStart_ + 1) % kLogSize;
        --logCount_;
    }
    log_[std::size_t((logStart_ + logCount_) % kLogSize)] = {generation_, rect};
    ++logCount_;
    changes_.add(rect);
}

void Surface::recordWholeChange() {
    ++generation_;
    logStart_ = 0;
    logCount_ = 0;
    completeAfter_ = generation_;
    changes_.clear();
    changes_.add(image_.rect());
}

template <typename F>
void Surface::forWritesSince(std::uint64_t g, F&& f) const {
    for (int i = 0; i < logCount_; ++i) {
        const Write& w = log_[std::size_t((logStart_ + i) % kLogSize)];
        if (w.generation > g) f(w.rect);
    }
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
    const QRect target(x + left, y + top, cols, rows);
    const qsizetype dstStride = dst.image_.bytesPerLine();
    const qsizetype srcStride = src.image_.bytesPerLine();
    uchar* dstBits = dst.image_.bits();  // detaches once, never per row
    const uchar* srcBits = src.image_.constBits();

    const bool wholeCopy = op == RasterOp::Copy && target == dst.image_.rect() &&
                           src.image_.size() == dst.image_.size() && sx + left == 0 &&
                           sy + top == 0;
    if (wholeCopy) {
        // dst still equals src as it was at the last whole copy, except where
        // either was written since: only there can they differ now.
        const Surface::Copied& last = dst.copied_;
        if (last.source.lock() == src.identity_ && dst.knowsWritesSince(last.ownGeneration) &&
            src.knowsWritesSince(last.sourceGeneration)) {
            std::array<QRect, 2 * Surface::kLogSize> parts;
            int count = 0;
            // A sprite erased and drawn again writes one rectangle twice.
            auto add = [&](const QRect& r) {
                if (std::find(parts.begin(), parts.begin() + count, r) == parts.begin() + count) {
                    parts[std::size_t(count++)] = r;
                }
            };
            dst.forWritesSince(last.ownGeneration, add);
            src.forWritesSince(last.sourceGeneration, add);
            for (int i = 0; i < count; ++i) {
                const QRect changed =
                    copyDifferingRows(dstBits, dstStride, srcBits, srcStride, parts[i]);
                if (!changed.isEmpty()) dst.recordWrite(changed);
            }
        } else {
            copyRect(dstBits, dstStride, srcBits, srcStride, cols, rows);
            dst.recordWholeChange();
        }
        dst.copied_ = {src.identity_, src.generation_, dst.generation_};
        return;
    }

    uchar* d0 = dstBits + qsizetype(target.top()) * dstStride + qsizetype(target.left()) * 4;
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
    dst.recordWrite(target);
}

}  // namespace tk
