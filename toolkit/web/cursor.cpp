#include "toolkit/cursor.h"

#include "toolkit/backend.h"

namespace tk {

// The page shows the browser's own hand for any pointer of the program's:
// it is sharp at every ratio and looks as the user's other pages do.
struct Cursor::Native {
    bool hand = true;
};

}  // namespace tk

namespace tk::backend {

std::shared_ptr<const Cursor::Native> makeCursor(const CursorShape&) {
    return std::make_shared<const Cursor::Native>();
}

std::shared_ptr<const Cursor::Native> makeCursor(const Picture&, Point) {
    return std::make_shared<const Cursor::Native>();
}

}  // namespace tk::backend
