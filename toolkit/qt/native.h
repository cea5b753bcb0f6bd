#pragma once
// The Qt objects behind the toolkit's public types, and conversions between
// the toolkit's values and Qt's. For the Qt backend and for the tests of
// windows only: the game itself never includes this header.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/cursor.h"
#include "toolkit/font.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"
#include "toolkit/types.h"

class QTimer;
class QWidget;
class QWindow;

namespace tk {

struct Cursor::Native {
    QCursor cursor;
};

}  // namespace tk

namespace tk::qt {

// Values.
inline QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}
inline Text toText(const QString& text) {
    return Text(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}
QStringList toQStringList(const std::vector<Text>& texts);
std::vector<Text> toTexts(const QStringList& texts);
inline QRect toQRect(const Rect& r) { return {r.left(), r.top(), r.width(), r.height()}; }
inline Rect toRect(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }
inline QPoint toQPoint(Point p) { return {p.x, p.y}; }
inline Point toPoint(QPoint p) { return {p.x(), p.y()}; }
inline QSize toQSize(Size s) { return {s.width, s.height}; }
inline Size toSize(QSize s) { return {s.width(), s.height()}; }
inline QColor toQColor(Color c) { return QColor(c.red, c.green, c.blue); }
inline Color toColor(const QColor& c) { return Color(c.red(), c.green(), c.blue()); }

// The picture's pixels as a QImage that shares them: valid only while the
// picture lives and keeps its size. No copy is made.
QImage wrap(const Picture& picture);
// Copies.
QImage toQImage(const Picture& picture);  // ARGB32
Picture toPicture(const QImage& image);

// The QFont for a designed font. A face with a substitute rule (see
// Application) resolves to the first available family of its rule, so every
// glyph, Hangul included, comes from that family. Without an Application the
// face is used as it stands.
QFont resolveFont(const Font& font);

// The Qt objects behind a form and its controls; a form must be loaded.
QWidget* nativeWidget(const Form& form);  // the top-level window
QWindow* nativeWindow(const Form& form);  // its native window (real hit-testing)
// The line edit or push button of a text box or button; none for the
// controls the toolkit draws itself.
QWidget* nativeWidget(const Control& control);
QCursor nativeCursor(const Cursor& cursor);

// The client area as the screen shows it, at its own size.
QImage grabImage(const Form& form);

}  // namespace tk::qt
