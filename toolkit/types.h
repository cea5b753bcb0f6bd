#pragma once
// The toolkit's own small value types, shared by every layer and every
// platform backend: texts, points, sizes, rectangles, colours and pictures.
// Standard library only.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tk {

// Texts the windows hold: UTF-16, like the texts of every platform's controls.
using Text = std::u16string;

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    friend constexpr bool operator==(Size, Size) = default;
};

// A rectangle of whole pixels. right() and bottom() name the last column and
// row inside it (left + width - 1), the usual convention of window toolkits.
class Rect {
  public:
    constexpr Rect() = default;
    constexpr Rect(int left, int top, int width, int height)
        : x_(left), y_(top), w_(width), h_(height) {}
    constexpr Rect(Point topLeft, Size size)
        : x_(topLeft.x), y_(topLeft.y), w_(size.width), h_(size.height) {}

    constexpr int left() const { return x_; }
    constexpr int top() const { return y_; }
    constexpr int x() const { return x_; }
    constexpr int y() const { return y_; }
    constexpr int width() const { return w_; }
    constexpr int height() const { return h_; }
    constexpr int right() const { return x_ + w_ - 1; }
    constexpr int bottom() const { return y_ + h_ - 1; }
    constexpr Point topLeft() const { return {x_, y_}; }
    constexpr Size size() const { return {w_, h_}; }
    constexpr bool isEmpty() const { return w_ <= 0 || h_ <= 0; }

    constexpr bool contains(Point p) const {
        return p.x >= x_ && p.x < x_ + w_ && p.y >= y_ && p.y < y_ + h_;
    }
    constexpr Rect translated(int dx, int dy) const { return {x_ + dx, y_ + dy, w_, h_}; }
    // Moves the edges: left and top by dx1, dy1; right and bottom by dx2, dy2.
    constexpr Rect adjusted(int dx1, int dy1, int dx2, int dy2) const {
        return {x_ + dx1, y_ + dy1, w_ - dx1 + dx2, h_ - dy1 + dy2};
    }
    // The common part; an empty rectangle when there is none.
    constexpr Rect intersected(const Rect& o) const {
        const int l = std::max(x_, o.x_);
        const int t = std::max(y_, o.y_);
        const int r = std::min(x_ + w_, o.x_ + o.w_);
        const int b = std::min(y_ + h_, o.y_ + o.h_);
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    constexpr bool intersects(const Rect& o) const { return !intersected(o).isEmpty(); }
    // The bounding rectangle of both; an empty one counts as absent.
    constexpr Rect united(const Rect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        const int l = std::min(x_, o.x_);
        const int t = std::min(y_, o.y_);
        const int r = std::max(x_ + w_, o.x_ + o.w_);
        const int b = std::max(y_ + h_, o.y_ + o.h_);
        return {l, t, r - l, b - t};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;

  private:
    int x_ = 0;
    int y_ = 0;
    int w_ = 0;
    int h_ = 0;
};

// An opaque colour.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    constexpr Color() = default;
    constexpr Color(int r, int g, int b)
        : red(std::uint8_t(r)), green(std::uint8_t(g)), blue(std::uint8_t(b)) {}
    // From 0xRRGGBB.
    static constexpr Color fromRgb(std::uint32_t rgb) {
        return {int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff)};
    }
    // As a pixel: 0xffRRGGBB.
    constexpr std::uint32_t pixel() const {
        return 0xff000000u | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue;
    }
    friend constexpr bool operator==(Color, Color) = default;
};

// A picture of 32-bit pixels 0xAARRGGBB, rows top to bottom, not
// premultiplied. Opaque pictures have alpha ff everywhere.
class Picture {
  public:
    Picture() = default;
    // Filled with fill.
    Picture(int width, int height, std::uint32_t fill = 0xff000000u)
        : w_(std::max(width, 0)), h_(std::max(height, 0)), pixels_(std::size_t(w_) * h_, fill) {}
    Picture(int width, int height, std::vector<std::uint32_t> pixels)
        : w_(width), h_(height), pixels_(std::move(pixels)) {}

    bool isNull() const { return w_ == 0 || h_ == 0; }
    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return {w_, h_}; }
    Rect rect() const { return {0, 0, w_, h_}; }

    std::uint32_t* row(int y) { return pixels_.data() + std::size_t(y) * w_; }
    const std::uint32_t* row(int y) const { return pixels_.data() + std::size_t(y) * w_; }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, std::uint32_t value) { row(y)[x] = value; }
    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }

    // The part inside r, clipped to the picture.
    Picture copy(const Rect& r) const {
        const Rect c = r.intersected(rect());
        Picture out(c.width(), c.height());
        for (int y = 0; y < c.height(); ++y) {
            std::copy_n(row(c.top() + y) + c.left(), c.width(), out.row(y));
        }
        return out;
    }

    friend bool operator==(const Picture&, const Picture&) = default;

  private:
    int w_ = 0;
    int h_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace tk
