#include "toolkit/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace tk {

namespace {

constexpr std::uint32_t kColourBits = 0x00ffffffu;
constexpr std::uint32_t kOpaque = 0xff000000u;

// The per-processor versions need the dynamic loader's resolver, which
// Windows executables do not have: there the default loop alone is built.
#if defined(__linux__)
#define SKYJUMP_PER_PROCESSOR [[gnu::target_clones("avx2", "default")]]
#else
#define SKYJUMP_PER_PROCESSOR
#endif

// One call a rectangle, so that the per-processor dispatch and the vector
// loops' set-up are paid once a rectangle rather than once a row. The bounds
// sit in locals so that GCC vectorises the inner loops.
SKYJUMP_PER_PROCESSOR void eraseRect(std::uint8_t* d0, std::ptrdiff_t dstStride,
                                     const std::uint8_t* s0, std::ptrdiff_t srcStride, int cols,
                                     int rows) {
    for (int row = 0; row < rows; ++row) {
        auto* __restrict d = reinterpret_cast<std::uint32_t*>(d0 + row * dstStride);
        const auto* __restrict s = reinterpret_cast<const std::uint32_t*>(s0 + row * srcStride);
        for (int i = 0; i < cols; ++i) d[i] = ((s[i] & ~d[i]) & kColourBits) | kOpaque;
    }
}

SKYJUMP_PER_PROCESSOR void invertRect(std::uint8_t* d0, std::ptrdiff_t dstStride,
                                      const std::uint8_t* s0, std::ptrdiff_t srcStride, int cols,
                                      int rows) {
    for (int row = 0; row < rows; ++row) {
        auto* __restrict d = reinterpret_cast<std::uint32_t*>(d0 + row * dstStride);
        const auto* __restrict s = reinterpret_cast<const std::uint32_t*>(s0 + row * srcStride);
        for (int i = 0; i < cols; ++i) d[i] = ((s[i] ^ d[i]) & kColourBits) | kOpaque;
    }
}

void copyRect(std::uint8_t* d0, std::ptrdiff_t dstStride, const std::uint8_t* s0,
              std::ptrdiff_t srcStride, int cols, int rows) {
    // Whole rows of equal layout are one block.
    if (std::ptrdiff_t(cols) * 4 == dstStride && dstStride == srcStride) {
        std::memcpy(d0, s0, std::size_t(rows) * std::size_t(dstStride));
        return;
    }
    for (int row = 0; row < rows; ++row) {
        std::memcpy(d0 + row * dstStride, s0 + row * srcStride, std::size_t(cols) * 4);
    }
}

// Copies the rows of r that differ and returns the part that changed, so
// that a row already equal costs a comparison and no repaint.
Rect copyDifferingRows(std::uint8_t* dstBits, std::ptrdiff_t dstStride, const std::uint8_t* srcBits,
                       std::ptrdiff_t srcStride, const Rect& r) {
    const std::size_t bytes = std::size_t(r.width()) * 4;
    int first = -1;
    int last = -1;
    for (int row = r.top(); row <= r.bottom(); ++row) {
        std::uint8_t* d = dstBits + std::ptrdiff_t(row) * dstStride + std::ptrdiff_t(r.left()) * 4;
        const std::uint8_t* s =
            srcBits + std::ptrdiff_t(row) * srcStride + std::ptrdiff_t(r.left()) * 4;
        if (std::memcmp(d, s, bytes) == 0) continue;
        std::memcpy(d, s, bytes);
        if (first < 0) first = row;
        last = row;
    }
    if (first < 0) return {};
    return Rect(r.left(), first, r.width(), last - first + 1);
}

Picture opaque(Picture picture) {
    std::uint32_t* p = picture.data();
    const std::size_t n = std::size_t(picture.width()) * std::size_t(picture.height());
    for (std::size_t i = 0; i < n; ++i) p[i] |= kOpaque;
    return picture;
}

}  // namespace

void ChangeList::add(const Rect& rect) {
    if (rect.isEmpty()) return;
    if (count_ < kCapacity) {
        rects_[std::size_t(count_++)] = rect;
        return;
    }
    rects_[0] = bounds().united(rect);
    count_ = 1;
}

Rect ChangeList::bounds() const {
    Rect all;
    for (const Rect& r : *this) all = all.united(r);
    return all;
}

Surface::Surface(Picture picture) : picture_(opaque(std::move(picture))) {}

Surface::Surface(int width, int height) : picture_(width, height, 0xffffffffu) {}

Surface::Surface(const Surface& other) : picture_(other.picture_) {}

Surface& Surface::operator=(const Surface& other) {
    if (this != &other) {
        picture_ = other.picture_;
        copied_ = {};
        recordWholeChange();
    }
    return *this;
}

// A move takes the pixels only: the record of changes stays this surface's own.
Surface::Surface(Surface&& other) noexcept : picture_(std::move(other.picture_)) {
    other.picture_ = Picture();
}

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        picture_ = std::move(other.picture_);
        other.picture_ = Picture();
        copied_ = {};
        recordWholeChange();
    }
    return *this;
}

Picture& Surface::pixels() {
    recordWholeChange();
    return picture_;
}

ChangeList Surface::takeChanges() {
    ChangeList out = changes_;
    changes_.clear();
    return out;
}

void Surface::recordWrite(const Rect& rect) {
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
    changes_.add(picture_.rect());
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
    const Rect target(x + left, y + top, cols, rows);
    const std::ptrdiff_t dstStride = std::ptrdiff_t(dst.width()) * 4;
    const std::ptrdiff_t srcStride = std::ptrdiff_t(src.width()) * 4;
    auto* dstBits = reinterpret_cast<std::uint8_t*>(dst.picture_.data());
    const auto* srcBits = reinterpret_cast<const std::uint8_t*>(src.picture_.data());

    const bool wholeCopy = op == RasterOp::Copy && target == dst.picture_.rect() &&
                           src.picture_.size() == dst.picture_.size() && sx + left == 0 &&
                           sy + top == 0;
    if (wholeCopy) {
        // dst still equals src as it was at the last whole copy, except where
        // either was written since: only there can they differ now.
        const Surface::Copied& last = dst.copied_;
        if (last.source.lock() == src.identity_ && dst.knowsWritesSince(last.ownGeneration) &&
            src.knowsWritesSince(last.sourceGeneration)) {
            std::array<Rect, 2 * Surface::kLogSize> parts;
            int count = 0;
            // A sprite erased and drawn again writes one rectangle twice.
            auto add = [&](const Rect& r) {
                if (std::find(parts.begin(), parts.begin() + count, r) == parts.begin() + count) {
                    parts[std::size_t(count++)] = r;
                }
            };
            dst.forWritesSince(last.ownGeneration, add);
            src.forWritesSince(last.sourceGeneration, add);
            for (int i = 0; i < count; ++i) {
                const Rect changed =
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

    std::uint8_t* d0 =
        dstBits + std::ptrdiff_t(target.top()) * dstStride + std::ptrdiff_t(target.left()) * 4;
    const std::uint8_t* s0 =
        srcBits + std::ptrdiff_t(sy + top) * srcStride + std::ptrdiff_t(sx + left) * 4;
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
