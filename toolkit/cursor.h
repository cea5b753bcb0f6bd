#pragma once
// Mouse pointers made from the program's own pictures.

#include <QCursor>
#include <QImage>
#include <QPoint>

namespace tk {

// A two-colour pointer from a 1-bit picture and its mask, both the same size:
// where the mask is set the pointer is drawn, black where the bitmap is set
// and white where not; elsewhere it is see-through. "Set" means a dark pixel
// (grey level below 128) in either picture, whatever its format.
QCursor cursorFromBitmaps(const QImage& bitmap, const QImage& mask, QPoint hotSpot);

// A pointer from a picture with alpha; transparent pixels are see-through.
QCursor cursorFromImage(const QImage& picture, QPoint hotSpot);

}  // namespace tk
