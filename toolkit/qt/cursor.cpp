#include "toolkit/cursor.h"

#include <QBitmap>
#include <QPixmap>

namespace tk {

namespace {

// A 1-bit image whose bit 1 is black, set where the picture is dark.
QBitmap toBitmap(const QImage& picture) {
    QImage mono(picture.size(), QImage::Format_Mono);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) mono.setPixel(x, y, 1);
        }
    }
    return QBitmap::fromImage(mono);
}

}  // namespace

QCursor cursorFromBitmaps(const QImage& bitmap, const QImage& mask, QPoint hotSpot) {
    return QCursor(toBitmap(bitmap), toBitmap(mask), hotSpot.x(), hotSpot.y());
}

QCursor cursorFromImage(const QImage& picture, QPoint hotSpot) {
    return QCursor(QPixmap::fromImage(picture), hotSpot.x(), hotSpot.y());
}

}  // namespace tk
