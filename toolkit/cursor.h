#pragma once
// Mouse pointers: a description made of the program's own pictures, which
// the platform turns into a pointer of its own once, when the Cursor is made.

#include <memory>

#include "toolkit/types.h"

namespace tk {

// A two-colour pointer from a picture and its mask, both the same size:
// where the mask is set the pointer is drawn, black where the bitmap is set
// and white where not; elsewhere it is see-through. "Set" means a dark pixel
// (grey level below 128) in either picture.
struct CursorShape {
    Picture bitmap;
    Picture mask;
    Point hotSpot;
};

// A pointer ready to show; cheap to copy, all copies share one platform pointer.
class Cursor {
  public:
    // The platform's standard arrow.
    Cursor();
    explicit Cursor(const CursorShape& shape);
    ~Cursor();
    Cursor(const Cursor&);
    Cursor& operator=(const Cursor&);

    bool isArrow() const { return native_ == nullptr; }
    // The same pointer drawn factor times as large, smoothly, for a window
    // shown scaled; the arrow stays the system's arrow.
    Cursor scaled(double factor) const;

    // The platform's pointer, for the platform code.
    struct Native;
    const Native* native() const { return native_.get(); }

  private:
    std::shared_ptr<const CursorShape> shape_;
    double factor_ = 1;
    std::shared_ptr<const Native> native_;
};

}  // namespace tk
