#include "toolkit/qt/full_screen.h"

#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <optional>

#include "toolkit/qt/native.h"

namespace tk::qt {

namespace {

// A smooth scaler blends each screen pixel from the client pixels around it.
constexpr int kBlendMargin = 2;

// The client position of screen position p, outside the picture too: where a
// widget holding the mouse sees it when it leaves the picture.
QPointF unclampedClientPos(const Letterbox& box, QPointF p) {
    const Rect picture = box.picture();
    const double sx = double(box.client().width) / picture.width();
    const double sy = double(box.client().height) / picture.height();
    return {std::floor((p.x() - picture.left() + 0.5) * sx),
            std::floor((p.y() - picture.top() + 0.5) * sy)};
}

// A two-colour pointer as a picture with see-through parts, so that a
// smooth scaler can enlarge it.
QImage pointerImage(const QCursor& cursor) {
    const QImage bitmap = cursor.bitmap().toImage().convertToFormat(QImage::Format_Mono);
    const QImage mask = cursor.mask().toImage().convertToFormat(QImage::Format_Mono);
    QImage out(bitmap.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // In a QBitmap colour 1 is black: the pointer's set pixels.
    const auto set = [](const QImage& image, int x, int y) {
        return image.pixelIndex(x, y) == (image.color(1) == qRgb(0, 0, 0) ? 1 : 0);
    };
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (!set(mask, x, y)) continue;
            out.setPixel(x, y, set(bitmap, x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return out;
}

}  // namespace

// --- ScaledView ---

ScaledView::ScaledView(QWidget* window, QWidget* clientArea)
    : QWidget(window), clientArea_(clientArea) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);  // the pointer follows the control under it
}

void ScaledView::setLetterbox(const Letterbox& box) {
    box_ = box;
    const QSize client = toQSize(box.client());
    if (picture_.size() != client) picture_ = QImage(client, QImage::Format_RGB32);
    stale_ = QRegion(picture_.rect());
    pointerKey_ = 0;
    update();
}

void ScaledView::markStale(const QRegion& clientRegion) {
    stale_ += clientRegion;
    QRegion screen;
    for (const QRect& r : clientRegion) screen += toQRect(box_.toScreen(toRect(r)));
    update(screen);
}

QRect ScaledView::clientRectFor(const QRect& r) const {
    const Rect picture = box_.picture();
    const double sx = double(box_.client().width) / picture.width();
    const double sy = double(box_.client().height) / picture.height();
    const int left = int(std::floor((r.left() - picture.left()) * sx)) - kBlendMargin;
    const int top = int(std::floor((r.top() - picture.top()) * sy)) - kBlendMargin;
    const int right = int(std::ceil((r.left() + r.width() - picture.left()) * sx)) + kBlendMargin;
    const int bottom = int(std::ceil((r.top() + r.height() - picture.top()) * sy)) + kBlendMargin;
    return QRect(left, top, right - left, bottom - top) & picture_.rect();
}

void ScaledView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect picture = toQRect(box_.picture());
    for (const QRect& band : event->region() - picture) p.fillRect(band, Qt::black);
    const QRegion need = event->region() & picture;
    if (need.isEmpty() || picture_.isNull()) return;
    // Only the client pixels that changed are drawn again, by the controls
    // themselves, as the window would draw them.
    const QRegion refresh = stale_ & clientRectFor(need.boundingRect());
    if (!refresh.isEmpty()) {
        rendering_ = true;
        clientArea_->render(&picture_, refresh.boundingRect().topLeft(), refresh,
                            QWidget::DrawChildren);
        rendering_ = false;
        stale_ -= refresh;
    }
    p.setClipRegion(need);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(picture), picture_);
}

QWidget* ScaledView::widgetAt(QPoint clientPoint) const {
    QWidget* child = clientArea_->childAt(clientPoint);
    return child ? child : clientArea_;
}

void ScaledView::mousePressEvent(QMouseEvent* event) { forward(event); }
void ScaledView::mouseReleaseEvent(QMouseEvent* event) { forward(event); }
void ScaledView::mouseDoubleClickEvent(QMouseEvent* event) { forward(event); }
void ScaledView::mouseMoveEvent(QMouseEvent* event) { forward(event); }

void ScaledView::forward(QMouseEvent* event) {
    event->accept();
    const std::optional<Point> client = box_.toClient(toPoint(event->position().toPoint()));
    QWidget* under = client ? widgetAt(toQPoint(*client)) : nullptr;
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // The first button down starts afresh: a release the view never saw
    // (its window was disabled by the press) leaves no widget holding the mouse.
    if (press && (!pressed_ || event->buttons() == event->button())) pressed_ = under;
    // As in a window: the widget a button went down on has the mouse until
    // every button is up; the bands take no clicks.
    QWidget* target = pressed_ ? pressed_.data() : under;
    const bool deliver =
        target && (event->type() != QEvent::MouseMove || pressed_ || target->hasMouseTracking());
    if (deliver) {
        const QPointF at =
            client ? QPointF(toQPoint(*client)) : unclampedClientPos(box_, event->position());
        QMouseEvent forwarded(event->type(), target->mapFrom(clientArea_, at),
                              event->globalPosition(), event->button(), event->buttons(),
                              event->modifiers(), event->pointingDevice());
        QCoreApplication::sendEvent(target, &forwarded);
    }
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) {
        pressed_ = nullptr;
    }
    if (!pressed_) showPointerOf(under);
}

void ScaledView::showPointerOf(QWidget* widget) {
    // The pointer a window would show: that of the nearest widget with one.
    while (widget && !widget->testAttribute(Qt::WA_SetCursor) && widget != clientArea_) {
        widget = widget->parentWidget();
    }
    if (!widget || !widget->testAttribute(Qt::WA_SetCursor)) {
        if (pointerKey_ != 0) unsetCursor();
        pointerKey_ = 0;
        return;
    }
    const QCursor cursor = widget->cursor();
    if (cursor.shape() != Qt::BitmapCursor) {
        setCursor(cursor);
        pointerKey_ = -1 - cursor.shape();
        return;
    }
    const qint64 key = cursor.bitmap().cacheKey();
    if (key == pointerKey_) return;
    pointerKey_ = key;
    pointer_ = scaled(cursor);
    setCursor(pointer_);
}

QCursor ScaledView::scaled(const QCursor& cursor) {
    const QImage image = pointerImage(cursor);
    const double factor = box_.factor();
    const QSize size(std::max(1, int(std::lround(image.width() * factor))),
                     std::max(1, int(std::lround(image.height() * factor))));
    const QPoint hot = cursor.hotSpot();
    return QCursor(
        QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
        int(std::lround(hot.x() * factor)), int(std::lround(hot.y() * factor)));
}

// --- FullScreenLayout ---

FullScreenLayout::FullScreenLayout(QWidget* window, QWidget* clientArea, QPoint windowedAt)
    : window_(window), clientArea_(clientArea), windowedAt_(windowedAt) {
    window_->installEventFilter(this);
}

FullScreenLayout::~FullScreenLayout() {
    window_->removeEventFilter(this);
    useStage(false);
    clientArea_->move(windowedAt_);
}

void FullScreenLayout::layOut() {
    box_ = Letterbox(toSize(clientArea_->size()), toSize(window_->size()));
    if (box_.unscaled()) {
        useStage(false);
        clientArea_->move(toQPoint(box_.picture().topLeft()));
        return;
    }
    useStage(true);
    view_->setGeometry(window_->rect());
    view_->setLetterbox(box_);
    view_->raise();
    view_->show();
}

QImage FullScreenLayout::grabClient() {
    grabbing_ = true;
    QImage image = clientArea_->grab().toImage();
    grabbing_ = false;
    return image;
}

void FullScreenLayout::useStage(bool on) {
    if (on == bool(stage_)) return;
    if (on) {
        // Paints of the stage are caught from the first one on.
        qApp->installEventFilter(this);
        stage_ = std::make_unique<QWidget>();
        stage_->setAttribute(Qt::WA_DontShowOnScreen);
        stage_->setAttribute(Qt::WA_QuitOnClose, false);
        stage_->resize(clientArea_->size());
        clientArea_->setParent(stage_.get());
        clientArea_->move(0, 0);
        clientArea_->show();
        stage_->show();
        view_ = new ScaledView(window_, clientArea_);
        return;
    }
    qApp->removeEventFilter(this);
    delete view_;
    view_ = nullptr;
    clientArea_->setParent(window_);
    clientArea_->show();
    stage_.reset();
}

bool FullScreenLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        layOut();
        return false;
    }
    if (event->type() != QEvent::Paint || !stage_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != stage_.get() || grabbing_ || (view_ && view_->rendering())) {
        return false;
    }
    // The stage is never seen: what it would paint is noted for the view,
    // which draws it when it shows that part.
    if (view_ && widget != stage_.get()) {
        const QRegion& region = static_cast<QPaintEvent*>(event)->region();
        view_->markStale(region.translated(widget->mapTo(clientArea_, QPoint(0, 0))));
    }
    return true;
}

}  // namespace tk::qt
