#pragma once
// A persistent 32-bit drawing surface and the rectangle copy between two of
// them. No widget header here: the engine composes frames on these.

#include <QImage>
#include <cstdint>

namespace tk {

// Raster operations of the rectangle copy, with their classic codes.
enum class RasterOp : std::uint32_t {
    Copy = 0x00CC0020,    // S
    Erase = 0x00440328,   // S and (not D)
    Invert = 0x00660046,  // S xor D
};

// Holds a picture as 0xffRRGGBB pixels (QImage::Format_RGB32).
class Surface {
  public:
    Surface() = default;
    explicit Surface(const QImage& picture);
    Surface(int width, int height);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }
    QImage& image() { return image_; }

  private:
    QImage image_;
};

// Copies the w x h rectangle at (sx, sy) of src onto dst at (x, y) with op,
// per bit of each pixel's colour; the pixels keep their opaque alpha. The
// rectangle is clipped to both surfaces: only pixels inside both change.
// dst and src must be different surfaces.
void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            RasterOp op);

}  // namespace tk
