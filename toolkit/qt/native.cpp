/*
 * Converts between the toolkit's values and Qt's (text lists, pictures as shared or copied images)
 * and finds the Qt widget, native window or cursor behind a form, control or cursor, so the
 * backend and window tests can reach them.
 */
#include "toolkit/qt/native.h"

#include <QWidget>
#include <QWindow>
#include <cstring>

#include "toolkit/form_core.h"
#include "toolkit/qt/widgets.h"

namespace tk::qt {

QStringList toQStringList(const std::vector<Text>& texts) {
    QStringList out;
    out.reserve(qsizetype(texts.size()));
    for (const Text& t : texts) out.append(toQString(t));
    return out;
}

std::vector<Text> toTexts(const QStringList& texts) {
    std::vector<Text> out;
    out.reserve(std::size_t(texts.size()));
    for (const QString& t : texts) out.push_back(toText(t));
    return out;
}

QImage wrap(const Picture& picture) {
    if (picture.isNull()) return {};
    // The pixels are not copied: the stride is four bytes per pixel, and RGB32 ignores the top
    // byte.
    return QImage(reinterpret_cast<const uchar*>(picture.data()), picture.width(), picture.height(),
                  qsizetype(picture.width()) * 4, QImage::Format_RGB32);
}

QImage toQImage(const Picture& picture) {
    if (picture.isNull()) return {};
    QImage out(picture.width(), picture.height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        // Copied row by row, because a scan line's stride may differ from a picture row's.
        std::memcpy(out.scanLine(y), picture.row(y), std::size_t(picture.width()) * 4);
    }
    return out;
}

Picture toPicture(const QImage& image) {
    if (image.isNull()) return {};
    // Any format is first made ARGB32, so each scan line holds exactly width times four bytes.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Picture out(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        std::memcpy(out.row(y), argb.constScanLine(y), std::size_t(argb.width()) * 4);
    }
    return out;
}

QWidget* nativeWidget(const Form& form) { return static_cast<QWidget*>(form.native()); }

QWindow* nativeWindow(const Form& form) {
    QWidget* window = nativeWidget(form);
    // winId() creates the native window, so windowHandle() is not null before the form is shown.
    window->winId();
    return window->windowHandle();
}

QWidget* nativeWidget(const Control& control) {
    backend::NativeControl* native = control.node().native();
    // Controls the toolkit draws itself have no native object and give null.
    return native ? nativeControlWidget(*native) : nullptr;
}

QImage grabImage(const Form& form) { return toQImage(form.grab()); }

QCursor nativeCursor(const Cursor& cursor) {
    // A cursor without a native one shows the arrow.
    return cursor.native() ? cursor.native()->cursor : QCursor(Qt::ArrowCursor);
}

}  // namespace tk::qt
