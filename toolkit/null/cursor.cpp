#include "toolkit/cursor.h"

#include "toolkit/backend.h"

namespace tk {

// A pointer nobody sees: only its picture is kept, for tests to look at.
struct Cursor::Native {
    Picture image;
    Point hotSpot;
};

}  // namespace tk

namespace tk::backend {

std::shared_ptr<const Cursor::Native> makeCursor(const CursorShape& shape) {
    return std::make_shared<const Cursor::Native>(Cursor::Native{shape.bitmap, shape.hotSpot});
}

std::shared_ptr<const Cursor::Native> makeCursor(const Picture& image, Point hotSpot) {
    return std::make_shared<const Cursor::Native>(Cursor::Native{image, hotSpot});
}

}  // namespace tk::backend
