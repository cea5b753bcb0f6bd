/*
 * Builds native Qt cursors from toolkit pictures. A shape with a bitmap and a mask has each part
 * thresholded into a 1-bit image. A full-colour picture becomes a pixmap cursor. Each result is
 * wrapped in a shared const Native.
 */
#include "toolkit/cursor.h"

#include <QBitmap>
#include <QPixmap>

#include "toolkit/backend.h"
#include "toolkit/qt/native.h"

namespace tk::backend {

namespace {

// Grey values 0 to 127 count as dark: a pixel of grey 127 sets bit 1, and one of 128 stays 0.
constexpr int kDarkBelow = 128;

// A 1-bit image whose bit 1 is black, set where the picture is dark.
QBitmap toBitmap(const Picture& picture) {
    QImage mono(picture.width(), picture.height(), QImage::Format_Mono);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    // Every pixel starts at index 0 (white), so the loop only has to mark the dark ones.
    mono.fill(0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < kDarkBelow) mono.setPixel(x, y, 1);
        }
    }
    return QBitmap::fromImage(mono);
}

}  // namespace

std::shared_ptr<const Cursor::Native> makeCursor(const CursorShape& shape) {
    return std::make_shared<const Cursor::Native>(Cursor::Native{
        QCursor(toBitmap(shape.bitmap), toBitmap(shape.mask), shape.hotSpot.x, shape.hotSpot.y)});
}

std::shared_ptr<const Cursor::Native> makeCursor(const Picture& image, Point hotSpot) {
    return std::make_shared<const Cursor::Native>(
        Cursor::Native{QCursor(QPixmap::fromImage(qt::toQImage(image)), hotSpot.x, hotSpot.y)});
}

}  // namespace tk::backend
