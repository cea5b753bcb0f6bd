#include "toolkit/qt/widgets.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "toolkit/qt/native.h"

namespace tk::qt {

namespace {

// Classic 3D edge colours.
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);
const QColor kHighlight(255, 255, 255);
const QColor kLight(212, 208, 200);

int toButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

int toShift(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}

QWidget* lowestWindowSibling(QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    if (!parent) return nullptr;
    for (QObject* child : parent->children()) {  // back to front
        auto* sibling = qobject_cast<QWidget*>(child);
        if (sibling && sibling != widget && !isDrawn(sibling)) return sibling;
    }
    return nullptr;
}

}  // namespace

void markDrawn(QWidget* widget) { widget->setProperty(kDrawnProperty, true); }

bool isDrawn(const QWidget* widget) { return widget->property(kDrawnProperty).toBool(); }

void raiseInKind(QWidget* widget) {
    QWidget* firstWindow = isDrawn(widget) ? lowestWindowSibling(widget) : nullptr;
    if (firstWindow) {
        widget->stackUnder(firstWindow);
    } else {
        widget->raise();
    }
}

void lowerInKind(QWidget* widget) {
    QWidget* firstWindow = isDrawn(widget) ? nullptr : lowestWindowSibling(widget);
    if (firstWindow) {
        widget->stackUnder(firstWindow);
    } else {
        widget->lower();
    }
}

void runHandler(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        qWarning("Skyjump: unhandled error in an event handler: %s", e.what());
    }
}

Key toKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Key::Enter;
        case Qt::Key_Space:
            return Key::Space;
        case Qt::Key_PageDown:
            return Key::PageDown;
        case Qt::Key_PageUp:
            return Key::PageUp;
        case Qt::Key_Left:
            return Key::Left;
        case Qt::Key_Right:
            return Key::Right;
        case Qt::Key_Escape:
            return Key::Escape;
        case Qt::Key_F11:
            return Key::F11;
        default:
            return Key::Other;
    }
}

// --- FormWindow ---

FormWindow::FormWindow(std::function<void()> closeBox) : closeBox_(std::move(closeBox)) {}

void FormWindow::setBorder(int border) {
    border_ = border;
    update();
}

void FormWindow::setFullScreenLook(bool on) {
    fullScreenLook_ = on;
    update();
}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::NonClientAreaMouseButtonDblClick && titleDoubleClickHandler) {
        runHandler(titleDoubleClickHandler);
        return true;
    }
    return QWidget::event(event);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // A held key is one press: a presenter's key must not run on by itself.
    if (!keyDownHandler || event->isAutoRepeat()) return QWidget::keyPressEvent(event);
    Key key = toKey(event->key());
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_O) key = Key::CtrlO;
        if (event->key() == Qt::Key_E) key = Key::CtrlE;
    }
    auto handler = keyDownHandler;
    runHandler([&] { handler(key); });
}

namespace {
// The local files among what is dragged; nothing else can be opened.
std::vector<std::filesystem::path> localFiles(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdU16String());
    }
    return files;
}
}  // namespace

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (filesDroppedHandler && !localFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void FormWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::filesystem::path> files = localFiles(event->mimeData());
    if (files.empty() || !filesDroppedHandler) return;
    event->acceptProposedAction();
    auto handler = filesDroppedHandler;
    runHandler([&] { handler(files); });
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: the close box unloads it, a border-only window stays.
    event->ignore();
    if (closeBox_) runHandler(closeBox_);
}

void FormWindow::paintEvent(QPaintEvent* event) {
    if (fullScreenLook_) {
        QPainter(this).fillRect(event->rect(), Qt::black);
        return;
    }
    if (border_ <= 0) return;
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- ClientArea ---

ClientArea::ClientArea(QWidget* parent) : QWidget(parent), backColor_(240, 240, 240) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::setBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void ClientArea::setPicture(const PartialPicture& picture) {
    picture_ = picture;
    update();
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    p.fillRect(dirty, backColor_);
    if (!picture_.part) return;
    // Parts far apart are made one by one, a few at most.
    constexpr int kMostParts = 4;
    const QRect whole(QPoint(0, 0), toQSize(picture_.size));
    const QRegion& region = event->region();
    // Made in bands of rows: a part and its decoding buffers stay small, so a
    // whole-window repaint does not raise the program's peak memory.
    constexpr int kBandRows = 192;
    auto draw = [&](const QRect& r) {
        const QRect need = r & whole;
        for (int top = need.top(); top <= need.bottom(); top += kBandRows) {
            const QRect band(need.left(), top, need.width(),
                             std::min(kBandRows, need.bottom() + 1 - top));
            const Picture part = picture_.part(toRect(band));
            if (!part.isNull()) p.drawImage(band.topLeft(), wrap(part));
        }
    };
    if (region.rectCount() <= kMostParts) {
        for (const QRect& r : region) draw(r);
    } else {
        draw(dirty);
    }
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton || !contextMenuHandler)
        return QWidget::mousePressEvent(event);
    event->accept();
    auto handler = contextMenuHandler;
    runHandler(handler);
}

// --- Picture box ---

SurfaceArea::SurfaceArea(QWidget* parent, Surface* surface) : QWidget(parent), surface_(surface) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SurfaceArea::paintEvent(QPaintEvent* event) {
    // One unscaled copy of the dirty part of the surface's own pixels, seen
    // as an RGB32 image without a copy: no allocation.
    QPainter p(this);
    const QRect dirty = event->rect();
    const QImage image = wrap(surface_->picture());
    const QRect part = dirty.intersected(image.rect());
    if (!part.isEmpty()) p.drawImage(part.topLeft(), image, part);
    // Outside the picture (a surface shrunk by the program) stays white.
    if (part != dirty) {
        QRegion rest(dirty);
        rest -= part;
        for (const QRect& r : rest) p.fillRect(r, Qt::white);
    }
}

PictureBoxWidget::PictureBoxWidget(QWidget* parent, Picture picture, Border border)
    : QWidget(parent), surface_(std::move(picture)), border_(border) {
    layOut(QSize(surface_.width(), surface_.height()));
}

PictureBoxWidget::PictureBoxWidget(QWidget* parent, QSize size, std::function<Picture()> picture,
                                   Border border)
    : QWidget(parent), border_(border), picture_(std::move(picture)) {
    layOut(size);
}

void PictureBoxWidget::layOut(QSize size) {
    const int b = borderWidth(border_);
    resize(size.width() + 2 * b, size.height() + 2 * b);
    inner_ = new SurfaceArea(this, &surface_);
    inner_->setGeometry(b, b, size.width(), size.height());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBoxWidget::showEvent(QShowEvent* event) {
    // Decoded before the first paint of this showing.
    if (picture_ && surface_.isNull()) surface_ = Surface(picture_());
    QWidget::showEvent(event);
}

void PictureBoxWidget::hideEvent(QHideEvent* event) {
    if (picture_) surface_ = Surface();
    QWidget::hideEvent(event);
}

void PictureBoxWidget::paintEvent(QPaintEvent*) {
    const int b = borderWidth(border_);
    if (b == 0) return;
    QPainter p(this);
    const QRect r = rect();
    auto edge = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        const QRect e = r.adjusted(inset, inset, -inset - 1, -inset - 1);
        p.setPen(topLeft);
        p.drawLine(e.topLeft(), e.topRight());
        p.drawLine(e.topLeft(), e.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
    };
    if (border_ == Border::Flat) {
        edge(0, Qt::black, Qt::black);
    } else {
        edge(0, kShadow, kHighlight);
        edge(1, kDarkShadow, kLight);
    }
}

// --- LabelWidget ---

LabelWidget::LabelWidget(QWidget* parent) : QWidget(parent) { markDrawn(this); }

void LabelWidget::paintEvent(QPaintEvent*) {
    if (caption.isEmpty()) return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(foreColor);
    // Laying out a caption of millions of characters (a damaged stage file)
    // would stall the game for seconds; no label shows more than this.
    constexpr qsizetype kMostCharsShown = 65536;
    p.drawText(rect(), alignment | Qt::AlignTop | Qt::TextWordWrap,
               caption.size() > kMostCharsShown ? caption.left(kMostCharsShown) : caption);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    const int button = toButton(event->button());
    if (button == 0) return;
    // A right press that no handler wants goes on to the window's menu.
    if (button == kRightButton && !mouseDownHandler) return event->ignore();
    if (button == kLeftButton) leftPressed_ = true;
    if (mouseDownHandler) {
        const MouseEvent e{button, toShift(event->modifiers()), float(event->position().x()),
                           float(event->position().y())};
        auto handler = mouseDownHandler;  // the handler may replace itself
        runHandler([&] { handler(e); });
    }
}

void LabelWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click raises neither a press nor a click,
    // as on the classic platform: a child's double click on 정답보기 opens the
    // panel once instead of opening it and closing it again at once.
    leftPressed_ = false;
    event->accept();
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool clicked = leftPressed_ && rect().contains(event->position().toPoint());
    leftPressed_ = false;
    if (clicked && clickHandler) {
        auto handler = clickHandler;
        runHandler(handler);
    }
}

// --- TextBoxWidget ---

TextBoxWidget::TextBoxWidget(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void TextBoxWidget::setThinBorder(bool on) {
    setStyleSheet(on ? QStringLiteral("QLineEdit { border: 1px solid black; }") : QString());
}

void TextBoxWidget::inputMethodEvent(QInputMethodEvent* event) {
    QLineEdit::inputMethodEvent(event);
    preedit_ = event->preeditString();
}

void TextBoxWidget::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBoxWidget::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The standard paste goes through ours instead. Qt 6.4 gives the action
    // no name, and its caption is translated, but it always ends with the
    // paste keys after a tab.
    const QString keys =
        '\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QStringLiteral("edit-paste") &&
            !action->text().endsWith(keys)) {
            continue;
        }
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, &TextBoxWidget::pasteClipboard);
    }
    // Shown without waiting, as the box's own menu is: the game runs on meanwhile.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextBoxWidget::pasteClipboard() {
    if (isReadOnly()) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (pasteHandler) {
        bool taken = false;
        auto handler = pasteHandler;
        runHandler([&] { taken = handler(toText(text)); });
        if (taken) return;
    }
    paste();
}

void TextBoxWidget::commitComposition() {
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->commit();
    // An input method that commits sends its text and clears the composition
    // above; one that does not (or none at all) leaves it to us.
    if (!preedit_.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(preedit_);
        inputMethodEvent(&commit);
        if (QInputMethod* im = QGuiApplication::inputMethod()) im->reset();
    }
}

// --- ButtonWidget ---

ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        auto handler = clickHandler;
        runHandler(handler);
    });
}

// --- GroupFrameWidget ---

GroupFrameWidget::GroupFrameWidget(QWidget* parent, const QColor& backColor, FrameBorder border)
    : QWidget(parent), backColor_(backColor), border_(border) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GroupFrameWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), backColor_);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (border_ == FrameBorder::Flat) {
        p.setPen(kShadow);
        p.drawRect(r);
    } else {
        // Etched: a shadow line with a highlight line just inside it.
        p.setPen(kShadow);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(kHighlight);
        p.drawRect(r.adjusted(1, 1, 0, 0));
    }
}

// --- ShapeWidget ---

ShapeWidget::ShapeWidget(QWidget* parent) : QWidget(parent) {
    markDrawn(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = borderWidth / 2.0;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    const double radius = std::min(width(), height()) / 6.0;
    p.setBrush(fillColor);
    if (borderWidth > 0) {
        p.setPen(QPen(borderColor, borderWidth));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(r, radius, radius);
}

// --- LineWidget ---

LineWidget::LineWidget(QWidget* parent, QPoint from, QPoint to)
    : QWidget(parent), from_(from), to_(to) {
    markDrawn(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(color, 1));
    p.drawLine(from_, to_);
}

}  // namespace tk::qt
