#pragma once
// A persistent 32-bit drawing surface and the rectangle copy between two of
// them. No widget header here: the engine composes frames on these.

#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>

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

    void add(const QRect& rect);
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    const QRect* begin() const { return rects_.data(); }
    const QRect* end() const { return rects_.data() + count_; }

  private:
    std::array<QRect, kCapacity> rects_{};
    int count_ = 0;
};

// Holds a picture as 0xffRRGGBB pixels (QImage::Format_RGB32).
//
// A surface also remembers where it was written lately. When a whole
// surface is copied onto another of the same size again, the copy then
// needs to touch only the parts where either of them has changed since the
// last such copy: the result is the same, bit for bit, at a fraction of
// the cost. The same record tells a window which parts to repaint.
class Surface {
  public:
    Surface() = default;
    explicit Surface(const QImage& picture);
    Surface(int width, int height);
    // The same pixels, with a change record of its own.
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }

    // Write access to the pixels: the whole surface counts as changed.
    // Do not keep the reference across other calls on this surface.
    QImage& pixels();

    // Gives the surface pixels of its own now (they may start shared with
    // the picture it came from), so that no later write pays for a copy.
    void detach() { image_.detach(); }

    // The parts changed since the last call.
    ChangeList takeChanges();

  private:
    friend void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
                       RasterOp op);

    struct Write {
        std::uint64_t generation = 0;
        QRect rect;
    };
    // What this surface was last made a whole copy of, and when.
    struct Copied {
        std::weak_ptr<const int> source;
        std::uint64_t sourceGeneration = 0;
        std::uint64_t ownGeneration = 0;
    };
    static constexpr int kLogSize = 96;

    void recordWrite(const QRect& rect);
    void recordWholeChange();
    // Whether every write after generation g is in the log.
    bool knowsWritesSince(std::uint64_t g) const { return g >= completeAfter_; }
    template <typename F>
    void forWritesSince(std::uint64_t g, F&& f) const;

    QImage image_;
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
