#pragma once
// A persistent 32-bit drawing surface and the rectangle copy between two of
// them. No window here: the engine composes frames on these.

#include <array>
#include <cstdint>
#include <memory>

#include "toolkit/types.h"

namespace tk {

// Raster operations of the rectangle copy, with their classic codes.
enum class RasterOp : std::uint32_t {
    Copy = 0x00CC0020,    // S
    Erase = 0x00440328,   // S and (not D)
    Invert = 0x00660046,  // S xor D
};

// Parts of a surface that changed, as rectangles that may overlap. When
// more changed than it has room for, it holds their bounding rectangle.
class ChangeList {
  public:
    static constexpr int kCapacity = 16;

    void add(const Rect& rect);
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    const Rect* begin() const { return rects_.data(); }
    const Rect* end() const { return rects_.data() + count_; }
    // The bounding rectangle of them all; empty when there are none.
    Rect bounds() const;

  private:
    std::array<Rect, kCapacity> rects_{};
    int count_ = 0;
};

// Holds a picture as opaque 0xffRRGGBB pixels, rows top to bottom with no
// gap between them.
//
// A surface also remembers where it was written lately. When a whole
// surface is copied onto another of the same size again, the copy then
// needs to touch only the parts where either of them has changed since the
// last such copy: the result is the same, bit for bit, at a fraction of
// the cost. The same record tells a window which parts to repaint.
class Surface {
  public:
    Surface() = default;
    // The picture's pixels made opaque.
    explicit Surface(Picture picture);
    // Filled with white.
    Surface(int width, int height);
    // The same pixels, with a change record of its own.
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;

    int width() const { return picture_.width(); }
    int height() const { return picture_.height(); }
    bool isNull() const { return picture_.isNull(); }
    const Picture& picture() const { return picture_; }

    // Write access to the pixels: the whole surface counts as changed.
    // Do not keep the reference across other calls on this surface, and
    // keep every pixel's alpha at ff.
    Picture& pixels();

    // The parts changed since the last call.
    ChangeList takeChanges();

  private:
    friend void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
                       RasterOp op);

    struct Write {
        std::uint64_t generation = 0;
        Rect rect;
    };
    // What this surface was last made a whole copy of, and when.
    struct Copied {
        std::weak_ptr<const int> source;
        std::uint64_t sourceGeneration = 0;
        std::uint64_t ownGeneration = 0;
    };
    static constexpr int kLogSize = 96;

    void recordWrite(const Rect& rect);
    void recordWholeChange();
    // Whether every write after generation g is in the log.
    bool knowsWritesSince(std::uint64_t g) const { return g >= completeAfter_; }
    template <typename F>
    void forWritesSince(std::uint64_t g, F&& f) const;

    Picture picture_;
    std::shared_ptr<const int> identity_ = std::make_shared<const int>(0);
    std::uint64_t generation_ = 0;
    std::uint64_t completeAfter_ = 0;
    std::array<Write, kLogSize> log_{};
    int logStart_ = 0;
    int logCount_ = 0;
    Copied copied_;
    ChangeList changes_;
};

// Copies the w x h rectangle at (sx, sy) of src onto dst at (x, y) with op,
// per bit of each pixel's colour; the pixels keep their opaque alpha. The
// rectangle is clipped to both surfaces: only pixels inside both change.
// dst and src must be different surfaces.
void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            RasterOp op);

}  // namespace tk
