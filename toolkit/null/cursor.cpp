#include "toolkit/cursor.h"

namespace tk {

// A pointer nobody sees: only its shape is kept, for tests to compare.
struct Cursor::Native {
    CursorShape shape;
};

Cursor::Cursor() = default;
Cursor::Cursor(const CursorShape& shape) : native_(std::make_shared<const Native>(Native{shape})) {}
Cursor::~Cursor() = default;
Cursor::Cursor(const Cursor&) = default;
Cursor& Cursor::operator=(const Cursor&) = default;

}  // namespace tk
