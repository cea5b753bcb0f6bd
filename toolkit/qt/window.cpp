// A form's window on Qt: a top-level widget that shows the core's pixel
// buffer at the screen's device pixel ratio and reports input in output
// pixels, with the platform's own line edits and push buttons over it.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cmath>

#include "toolkit/backend.h"
#include "toolkit/form_core.h"
#include "toolkit/qt/native.h"
#include "toolkit/qt/widgets.h"

namespace tk::qt {

namespace {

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

// The local files among what is dragged; nothing else can be opened.
std::vector<std::filesystem::path> localFiles(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdU16String());
    }
    return files;
}

QScreen* screenOf(const QWidget* window) {
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Where a window's frame goes to be centred on the screen less its panels.
QPoint centredFrameTopLeft(QWidget* window) {
    QScreen* screen = screenOf(window);
    QMargins margins;
    if (QWindow* handle = window->windowHandle()) margins = handle->frameMargins();
    const QSize frame = window->size().grownBy(margins);
    const QRect area = screen ? screen->availableGeometry() : QRect();
    return {area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2};
}

// Room a window manager's frame takes around a window it has not framed
// yet: a title bar and thin borders, as most of them draw.
constexpr QMargins kUsualFrame(4, 32, 4, 4);

// A window manager adds its frame only after the window is shown, and Qt
// learns its size without telling the window. Once the frame is known, the
// window is centred again by its frame, unless the user has moved it; and
// as window managers read a requested place differently (the frame's corner
// or the client's), the frame's real place is checked once more after.
class CentreByFrame : public QObject {
  public:
    explicit CentreByFrame(QWidget* window) : QObject(window), window_(window) {
        placedAt_ = window_->geometry().topLeft();
        timer_.setInterval(kFrameCheckMs);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
        timer_.start();
    }

  private:
    // A window manager frames a new window within a moment, or never.
    static constexpr int kFrameCheckMs = 25;
    static constexpr int kFrameChecks = 80;
    static constexpr int kSettleChecks = 4;

    void check() {
        ++checks_;
        if (window_->isFullScreen()) return finish();
        if (!moved_) {
            const QWindow* handle = window_->windowHandle();
            const bool framed = handle && !handle->frameMargins().isNull();
            if (!framed && checks_ < kFrameChecks) return;
            if (!framed || window_->geometry().topLeft() != placedAt_) return finish();
            window_->move(centredFrameTopLeft(window_));
            moved_ = true;
            settleFrom_ = checks_;
            return;
        }
        if (checks_ - settleFrom_ < kSettleChecks) return;
        const QPoint error = centredFrameTopLeft(window_) - window_->frameGeometry().topLeft();
        if (!error.isNull()) window_->move(window_->pos() + error);
        finish();
    }

    void finish() {
        timer_.stop();
        deleteLater();
    }

    QWidget* window_;
    QPoint placedAt_;
    QTimer timer_;
    int checks_ = 0;
    bool moved_ = false;
    int settleFrom_ = 0;
};

// Keeps an owned window in front: when its owner is activated while
// disabled (a click, the window switcher, the taskbar), the owned window is
// raised and activated instead. Lives as long as the owned window.
class OwnedInFront : public QObject {
  public:
    OwnedInFront(QWidget* owned, QWidget* owner) : QObject(owned), owned_(owned), owner_(owner) {
        owner_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::WindowActivate && !owner_->isEnabled() &&
            owned_->isVisible()) {
            owned_->raise();
            owned_->activateWindow();
        }
        return false;
    }

  private:
    QWidget* owned_;
    QPointer<QWidget> owner_;
};

class QtWindow;

// Output pixels of a widget's logical ones and back: device pixels.
QRect toLogical(const QRect& output, double ratio, QPoint offset) {
    const int l = int(std::floor(output.left() / ratio));
    const int t = int(std::floor(output.top() / ratio));
    const int r = int(std::ceil((output.left() + output.width()) / ratio));
    const int b = int(std::ceil((output.top() + output.height()) / ratio));
    return QRect(l, t, r - l, b - t).translated(offset);
}

// The top-level widget.
class FormWidget : public QWidget {
  public:
    explicit FormWidget(QtWindow& window);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    Point toOutput(QPointF p) const;
    QtWindow& window_;
};

// What a line edit and a push button have in common as native controls: a
// widget of the window, placed and given fonts in output pixels.
template <class Widget, class Base>
class QtControl : public Base {
  public:
    QtControl(QtWindow& window, QWidget* parent) : window_(window), widget_(new Widget(parent)) {}
    ~QtControl() override { delete widget_; }
    void setGeometry(const Rect& r) override;
    void setVisible(bool visible) override { widget_->setVisible(visible); }
    void setFont(const Font& font, double pixelSize) override;
    void focus() override { widget_->setFocus(Qt::OtherFocusReason); }
    bool hasFocus() const override { return widget_->hasFocus(); }
    Picture grab() override { return toPicture(widget_->grab().toImage()); }
    QWidget* widget() const { return widget_; }

  protected:
    QtWindow& window_;
    QPointer<Widget> widget_;
};

class QtTextBox final : public QtControl<TextBoxWidget, backend::NativeTextBox> {
  public:
    using QtControl::QtControl;
    Text text() override {
        widget_->commitComposition();
        return toText(widget_->text());
    }
    void setText(const Text& text) override { widget_->setText(toQString(text)); }
    void setThinBorder(bool on) override { widget_->setThinBorder(on); }
    void setSunkenEdge(bool on) override { widget_->setFrame(on); }
    void onPaste(std::function<bool(const Text&)> handler) override {
        widget_->pasteHandler = std::move(handler);
    }
};

class QtButton final : public QtControl<ButtonWidget, backend::NativeButton> {
  public:
    QtButton(QtWindow& window, QWidget* parent, const Text& caption) : QtControl(window, parent) {
        widget_->setText(toQString(caption));
    }
    Text caption() const override { return toText(widget_->text()); }
    void setCaption(const Text& caption) override { widget_->setText(toQString(caption)); }
    void onClick(std::function<void()> handler) override {
        widget_->clickHandler = std::move(handler);
    }
};

class QtWindow final : public backend::Window {
  public:
    explicit QtWindow(backend::WindowEvents& events)
        : events_(events), widget_(new FormWidget(*this)) {
        // The forms decide when to end, not the last window closed.
        widget_->setAttribute(Qt::WA_QuitOnClose, false);
        widget_->setAttribute(Qt::WA_OpaquePaintEvent);
        widget_->setMouseTracking(true);
    }
    ~QtWindow() override { delete widget_; }

    backend::WindowEvents& events() { return events_; }
    QWidget* widget() const { return widget_; }
    // Logical pixels between the window's edge and the client: a border-only
    // window draws its one-pixel border itself.
    int border() const { return !fullScreen_ && frame_.style == FrameStyle::BorderOnly ? 1 : 0; }
    double ratio() const { return widget_->devicePixelRatioF(); }
    QRect logicalOf(const Rect& output) const {
        return toLogical(toQRect(output), ratio(), QPoint(border(), border()));
    }
    QPainter* painter = nullptr;  // while the widget paints

    void setFrame(const backend::Frame& frame) override {
        frame_ = frame;
        // Window types the window managers know: a splash screen for the
        // logo, a normal fixed-size window for the program, a dialog for an
        // owned form.
        if (frame.style == FrameStyle::BorderOnly) {
            widget_->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        } else if (frame.owner) {
            widget_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint);
        } else {
            widget_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
        }
    }

    void setCaption(const Text& caption) override { widget_->setWindowTitle(toQString(caption)); }

    void setIcon(const std::vector<Picture>& sizes) override {
        if (sizes.empty()) return;
        QIcon icon;
        for (const Picture& size : sizes) icon.addPixmap(QPixmap::fromImage(toQImage(size)));
        widget_->setWindowIcon(icon);
    }

    void setAcceptsDroppedFiles(bool accepts) override { widget_->setAcceptDrops(accepts); }

    double scale() const override { return ratio(); }

    void setClientSize(Size outputSize) override {
        clientOutput_ = outputSize;
        if (fullScreen_) return;
        widget_->setFixedSize(windowSize());
    }

    Size outputSize() const override {
        const QSize logical =
            widget_->size().shrunkBy(QMargins(border(), border(), border(), border()));
        return Size{int(std::lround(logical.width() * ratio())),
                    int(std::lround(logical.height() * ratio()))};
    }

    void centre() override {
        if (fullScreen_ || !QGuiApplication::primaryScreen()) return;
        // QWidget::move places a window's frame; the frame's size includes margins.
        widget_->winId();
        const QPoint topLeft = centredFrameTopLeft(widget_);
        if (widget_->frameGeometry().topLeft() != topLeft || !widget_->isVisible()) {
            widget_->move(topLeft);
        }
    }

    bool fitsWorkArea() const override {
        QScreen* screen = screenOf(widget_);
        if (!screen) return true;
        QMargins margins;
        if (QWindow* handle = widget_->windowHandle()) margins = handle->frameMargins();
        if (margins.isNull()) margins = kUsualFrame;
        const QSize frame = windowSize().grownBy(margins);
        const QSize area = screen->availableGeometry().size();
        return frame.width() <= area.width() && frame.height() <= area.height();
    }

    void show() override {
        if (frame_.owner) {
            // Owned through the native windows, not as a child widget: a
            // child would be disabled together with its disabled owner.
            auto* owner = static_cast<QWidget*>(frame_.owner->handle());
            widget_->winId();
            owner->winId();
            widget_->windowHandle()->setTransientParent(owner->windowHandle());
            // Centred on the screen its owner is on (full screen there, maybe).
            if (owner->screen()) widget_->setScreen(owner->screen());
            if (!ownedInFront_) ownedInFront_ = new OwnedInFront(widget_, owner);
            centre();
        }
        QPointer<QWidget> alive(widget_.data());
        if (fullScreen_) {
            enterFullScreen();
            return;
        }
        widget_->show();
        if (!alive) return;
        new CentreByFrame(widget_);
        // Without a window manager the frame is known only now; keep it centred.
        centre();
    }

    void hide() override { widget_->hide(); }
    bool isVisible() const override { return widget_->isVisible(); }
    void raise() override {
        widget_->raise();
        widget_->activateWindow();
    }
    void setEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    bool isEnabled() const override { return widget_->isEnabled(); }

    void setFullScreen(bool on) override {
        if (on == fullScreen_) return;
        if (!widget_->isVisible()) {
            fullScreen_ = on;
            return;
        }
        if (on) {
            normalGeometry_ = widget_->geometry();
            fullScreen_ = true;
            enterFullScreen();
        } else {
            fullScreen_ = false;
            leaveFullScreen();
        }
    }

    void focus() override { widget_->setFocus(Qt::OtherFocusReason); }

    void present(const Picture& buffer, const Rect& part) override {
        if (!painter) return widget_->update(logicalOf(part));
        QImage image = wrap(buffer);
        image.setDevicePixelRatio(ratio());
        const QRectF target(
            QPointF(border() + part.left() / ratio(), border() + part.top() / ratio()),
            QSizeF(part.width() / ratio(), part.height() / ratio()));
        painter->drawImage(target, image, QRectF(toQRect(part)));
    }

    void invalidate(const Rect& part) override { widget_->update(logicalOf(part)); }
    void repaintNow(const Rect& part) override { widget_->repaint(logicalOf(part)); }

    Rect frameGeometry() const override { return toRect(widget_->frameGeometry()); }
    Rect clientGeometry() const override {
        const QSize logical =
            widget_->size().shrunkBy(QMargins(border(), border(), border(), border()));
        return toRect(QRect(widget_->mapToGlobal(QPoint(border(), border())), logical));
    }
    void* handle() const override { return widget_; }

    std::unique_ptr<backend::NativeTextBox> createTextBox() override {
        return std::make_unique<QtTextBox>(*this, widget_);
    }
    std::unique_ptr<backend::NativeButton> createButton(const Text& caption) override {
        return std::make_unique<QtButton>(*this, widget_, caption);
    }

    void setTabOrder(const std::vector<backend::NativeControl*>& order) override {
        std::vector<QWidget*> widgets;
        for (backend::NativeControl* c : order) {
            if (auto* box = dynamic_cast<QtTextBox*>(c)) widgets.push_back(box->widget());
            if (auto* button = dynamic_cast<QtButton*>(c)) widgets.push_back(button->widget());
        }
        for (std::size_t i = 1; i < widgets.size(); ++i) {
            QWidget::setTabOrder(widgets[i - 1], widgets[i]);
        }
    }

    // The border-only window's border, around the client.
    void paintBorder(QPainter& p) {
        if (border() <= 0) return;
        p.setPen(Qt::black);
        p.drawRect(widget_->rect().adjusted(0, 0, -1, -1));
    }

  private:
    QSize windowSize() const {
        const double r = ratio();
        return QSize(int(std::lround(clientOutput_.width / r)) + 2 * border(),
                     int(std::lround(clientOutput_.height / r)) + 2 * border());
    }

    void enterFullScreen() {
        // A fixed size would keep the window from covering the screen.
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QScreen* screen = screenOf(widget_);
        widget_->showFullScreen();
        // Without a window manager nothing else sizes the window to its screen.
        if (screen && widget_->geometry() != screen->geometry()) {
            widget_->setGeometry(screen->geometry());
            // A new geometry takes a window out of full screen in Qt's view.
            widget_->setWindowState(widget_->windowState() | Qt::WindowFullScreen);
        }
        widget_->activateWindow();
    }

    void leaveFullScreen() {
        widget_->showNormal();
        widget_->setFixedSize(windowSize());
        if (normalGeometry_.isValid()) {
            widget_->setGeometry(QRect(normalGeometry_.topLeft(), windowSize()));
        } else {
            widget_->move(centredFrameTopLeft(widget_));
            new CentreByFrame(widget_);
        }
        widget_->activateWindow();
    }

    backend::WindowEvents& events_;
    QPointer<FormWidget> widget_;
    backend::Frame frame_;
    Size clientOutput_;
    bool fullScreen_ = false;
    QRect normalGeometry_;
    QPointer<OwnedInFront> ownedInFront_;
};

// --- FormWidget ---

FormWidget::FormWidget(QtWindow& window) : window_(window) {}

Point FormWidget::toOutput(QPointF p) const {
    const double r = window_.ratio();
    const int b = window_.border();
    return Point{int(std::floor((p.x() - b) * r)), int(std::floor((p.y() - b) * r))};
}

bool FormWidget::event(QEvent* event) {
    if (event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
        window_.events().titleDoubleClicked();
        return true;
    }
    // A screen of another scale: the buffer is laid out anew for it.
    if (event->type() == QEvent::ScreenChangeInternal) window_.events().geometryChanged();
    return QWidget::event(event);
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    window_.paintBorder(p);
    const double r = window_.ratio();
    const int b = window_.border();
    const QRect dirty = event->rect().translated(-b, -b);
    const int left = int(std::floor(dirty.left() * r));
    const int top = int(std::floor(dirty.top() * r));
    const Rect part(left, top, int(std::ceil((dirty.left() + dirty.width()) * r)) - left,
                    int(std::ceil((dirty.top() + dirty.height()) * r)) - top);
    window_.painter = &p;
    window_.events().paint(part);
    window_.painter = nullptr;
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    const int button = toButton(event->button());
    if (button == 0) return;
    window_.events().mouseDown(button, toOutput(event->position()), toShift(event->modifiers()));
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int button = toButton(event->button());
    if (button == 0) return;
    window_.events().mouseUp(button, toOutput(event->position()));
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    window_.events().mouseDoubleClick();
}

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    QCursor pointer = nativeCursor(window_.events().cursorAt(toOutput(event->position())));
    // A pointer the core scaled is in device pixels, as the window's buffer is.
    const double r = window_.ratio();
    if (r != 1 && !pointer.pixmap().isNull()) {
        QPixmap pixmap = pointer.pixmap();
        pixmap.setDevicePixelRatio(r);
        pointer = QCursor(pixmap, int(std::lround(pointer.hotSpot().x() / r)),
                          int(std::lround(pointer.hotSpot().y() / r)));
    }
    if (pointer.shape() != cursor().shape() || pointer.shape() != Qt::ArrowCursor)
        setCursor(pointer);
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    // A held key is one press: a presenter's key must not run on by itself.
    if (event->isAutoRepeat()) return QWidget::keyPressEvent(event);
    Key key = toKey(event->key());
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_O) key = Key::CtrlO;
        if (event->key() == Qt::Key_E) key = Key::CtrlE;
    }
    window_.events().keyDown(key);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // The form decides: the close box unloads it, a border-only window stays.
    event->ignore();
    window_.events().closeRequested();
}

void FormWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void FormWidget::dropEvent(QDropEvent* event) {
    const std::vector<std::filesystem::path> files = localFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    window_.events().filesDropped(files);
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    window_.events().geometryChanged();
}

// --- Native controls ---

template <class Widget, class Base>
void QtControl<Widget, Base>::setGeometry(const Rect& r) {
    widget_->setGeometry(window_.logicalOf(r));
}

template <class Widget, class Base>
void QtControl<Widget, Base>::setFont(const Font& font, double pixelSize) {
    QFont f = resolveFont(font);
    f.setPixelSize(std::max(1, int(std::lround(pixelSize / window_.ratio()))));
    widget_->setFont(f);
}

}  // namespace

QWidget* nativeControlWidget(backend::NativeControl& control) {
    if (auto* box = dynamic_cast<QtTextBox*>(&control)) return box->widget();
    if (auto* button = dynamic_cast<QtButton*>(&control)) return button->widget();
    return nullptr;
}

}  // namespace tk::qt

namespace tk::backend {

std::unique_ptr<Window> createWindow(WindowEvents& events) {
    return std::make_unique<qt::QtWindow>(events);
}

void releaseLater(std::shared_ptr<void> remains) {
    // Deleted once control is back in the event loop.
    auto* holder = new QObject;
    QObject::connect(holder, &QObject::destroyed,
                     [remains = std::move(remains)]() mutable { remains.reset(); });
    holder->deleteLater();
}

void reportHandlerError(const char* what) {
    qWarning("Skyjump: unhandled error in an event handler: %s", what);
}

}  // namespace tk::backend
