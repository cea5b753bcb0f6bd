#include "assets/pictures.h"

#include <QImageReader>
#include <QString>
#include <stdexcept>
#include <string>

// The resource initialiser has to be named outside any namespace; calling it
// makes sure a static link keeps the embedded pictures.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace assets {

namespace {

QImage load(const char* name) {
    initPictureResources();
    QImage image(QStringLiteral(":/skyjump/pictures/") + QString::fromLatin1(name));
    if (image.isNull()) throw std::runtime_error(std::string("picture missing: ") + name);
    return image;
}

// Widening keeps every colour exactly; sheets then have the surfaces' format.
QImage loadSheet(const char* name) { return load(name).convertToFormat(QImage::Format_RGB32); }

QImage loadBits(const char* name) { return load(name).convertToFormat(QImage::Format_Mono); }

}  // namespace

QImage mainBackground() { return load("bg_main.jpg"); }

QImage mainBackgroundPart(const QRect& rect) {
    initPictureResources();
    QImageReader reader(QStringLiteral(":/skyjump/pictures/bg_main.jpg"));
    reader.setClipRect(rect);
    return reader.read();
}
QImage fieldPicture() { return load("field.jpg"); }
QImage answerPanel() { return load("panel_answer.jpg"); }
QImage scorePanel() { return load("panel_score.jpg"); }
QImage hintPanel() { return load("panel_hint.jpg"); }
QImage titlePicture() { return load("title.jpg"); }

QImage appleSheet() { return loadSheet("apple.gif"); }

QImage runnerSheet(int state) {
    switch (state) {
        case kRunRight:
            return loadSheet("run_right.bmp");
        case kRunLeft:
            return loadSheet("run_left.bmp");
        case kRunFront:
            return loadSheet("run_front.bmp");
        default:
            throw std::out_of_range("runner state " + std::to_string(state));
    }
}

QImage handCursorBitmap() { return loadBits("hand_bitmap.xbm"); }
QImage handCursorMask() { return loadBits("hand_mask.xbm"); }

QList<QImage> iconImages() {
    return {load("icon.ico"), load("icon_64.png"), load("icon_128.png"), load("icon_256.png")};
}

}  // namespace assets
