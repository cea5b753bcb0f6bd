#include "toolkit/cursor.h"

#include <vector>

#include "toolkit/backend.h"
#include "toolkit/win32/gui.h"

namespace tk::backend {

namespace {

constexpr int kDarkBelow = 128;

bool isDark(std::uint32_t pixel) {
    const int r = int((pixel >> 16) & 0xff);
    const int g = int((pixel >> 8) & 0xff);
    const int b = int(pixel & 0xff);
    // The usual integer grey weights.
    return (r * 11 + g * 16 + b * 5) / 32 < kDarkBelow;
}

// The system's two planes: where the mask is set, AND 0 with XOR 0 draws
// black and XOR 1 white; elsewhere AND 1 with XOR 0 leaves the screen as it is.
HCURSOR twoColourCursor(const CursorShape& shape) {
    const int width = shape.bitmap.width();
    const int height = shape.bitmap.height();
    if (width == 0 || height == 0 || shape.mask.size() != shape.bitmap.size()) return nullptr;
    const int stride = (width + 15) / 16 * 2;  // rows of whole 16-bit words
    std::vector<BYTE> andPlane(std::size_t(stride) * height, 0);
    std::vector<BYTE> xorPlane(std::size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = std::size_t(y) * stride + std::size_t(x / 8);
            const BYTE bit = BYTE(0x80 >> (x % 8));
            if (!isDark(shape.mask.pixel(x, y))) {
                andPlane[at] |= bit;
            } else if (!isDark(shape.bitmap.pixel(x, y))) {
                xorPlane[at] |= bit;
            }
        }
    }
    return CreateCursor(GetModuleHandleW(nullptr), shape.hotSpot.x, shape.hotSpot.y, width, height,
                        andPlane.data(), xorPlane.data());
}

}  // namespace

std::shared_ptr<const Cursor::Native> makeCursor(const CursorShape& shape) {
    return std::make_shared<const Cursor::Native>(twoColourCursor(shape));
}

std::shared_ptr<const Cursor::Native> makeCursor(const Picture& image, Point hotSpot) {
    return std::make_shared<const Cursor::Native>(
        HCURSOR(win32::makeAlphaIcon(image, false, hotSpot)));
}

}  // namespace tk::backend
