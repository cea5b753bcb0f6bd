// Pointers the same on every platform: the backend makes the platform's
// pointer from a two-colour shape, or from a picture with see-through parts
// for a pointer shown scaled.
#include "toolkit/cursor.h"

#include <algorithm>
#include <cmath>

#include "toolkit/backend.h"
#include "toolkit/scaler.h"

namespace tk {

namespace {

// A dark pixel in a shape's bitmap or mask: set.
constexpr int kDarkBelow = 128;

bool isSet(std::uint32_t pixel) {
    const int grey =
        (int((pixel >> 16) & 0xff) * 11 + int((pixel >> 8) & 0xff) * 16 + int(pixel & 0xff) * 5) /
        32;
    return grey < kDarkBelow;
}

// The shape as colour with alpha, scaled smoothly: colour premultiplied by
// its alpha and the alpha itself are scaled as two opaque pictures.
Picture scaledShape(const CursorShape& shape, Size size) {
    const int w = shape.bitmap.width();
    const int h = shape.bitmap.height();
    Picture colour(w, h);
    Picture alpha(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool drawn = isSet(shape.mask.pixel(x, y));
            const bool black = isSet(shape.bitmap.pixel(x, y));
            colour.setPixel(x, y, drawn && !black ? 0xffffffffu : 0xff000000u);
            alpha.setPixel(x, y, drawn ? 0xffffffffu : 0xff000000u);
        }
    }
    const Scaler scaler(Size{w, h}, size);
    const Picture c = scaler.scale(colour);
    const Picture a = scaler.scale(alpha);
    Picture out(size.width, size.height, 0);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const std::uint32_t opacity = a.pixel(x, y) & 0xff;
            if (opacity == 0) continue;
            const std::uint32_t grey =
                std::min<std::uint32_t>(255, (c.pixel(x, y) & 0xff) * 255 / opacity);
            out.setPixel(x, y, opacity << 24 | grey << 16 | grey << 8 | grey);
        }
    }
    return out;
}

}  // namespace

Cursor::Cursor() = default;

Cursor::Cursor(const CursorShape& shape)
    : shape_(std::make_shared<const CursorShape>(shape)), native_(backend::makeCursor(shape)) {}

Cursor::~Cursor() = default;
Cursor::Cursor(const Cursor&) = default;
Cursor& Cursor::operator=(const Cursor&) = default;

Cursor Cursor::scaled(double factor) const {
    if (!shape_ || std::abs(factor - factor_) < 1e-9) return *this;
    if (std::abs(factor - 1) < 1e-9) return Cursor(*shape_);
    const Size size{std::max(1, int(std::lround(shape_->bitmap.width() * factor))),
                    std::max(1, int(std::lround(shape_->bitmap.height() * factor)))};
    const Point hot{int(std::lround(shape_->hotSpot.x * factor)),
                    int(std::lround(shape_->hotSpot.y * factor))};
    Cursor out;
    out.shape_ = shape_;
    out.factor_ = factor;
    out.native_ = backend::makeCursor(scaledShape(*shape_, size), hot);
    return out;
}

}  // namespace tk
