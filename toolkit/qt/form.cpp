#include "toolkit/form.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/qt/full_screen.h"
#include "toolkit/qt/native.h"
#include "toolkit/qt/widgets.h"

namespace tk {

using qt::toQString;

namespace {

// The client area of a form, as a container.
class ClientContainer : public Container {
  public:
    ClientContainer(Form& form, QWidget* area) : Container(form, area) {}
};

// What an unloaded form leaves behind: deleted once control is back in the
// event loop, so that a handler of the form may unload it safely.
class Remains : public QObject {
  public:
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unique_ptr<Container> client;
    QWidget* window = nullptr;

    ~Remains() override {
        controls.clear();
        timers.clear();
        client.reset();
        delete window;
    }
};

QWidget* widgetOf(const Control& c) { return qt::nativeWidget(c); }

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

// Where a window's frame goes to be centred on the screen less its panels.
QPoint centredFrameTopLeft(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QMargins margins;
    if (QWindow* handle = window->windowHandle()) margins = handle->frameMargins();
    const QSize frame = window->size().grownBy(margins);
    const QRect area = screen ? screen->availableGeometry() : QRect();
    return {area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2};
}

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

bool takesFocus(const Control& c) { return widgetOf(c)->focusPolicy() & Qt::TabFocus; }

// Room a window manager's frame takes around a window it has not framed
// yet: a title bar and thin borders, as most of them draw.
constexpr QMargins kUsualFrame(4, 32, 4, 4);

// Whether a window, frame included, fits in its screen's work area.
bool fitsWorkArea(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return true;
    QMargins margins;
    if (QWindow* handle = window->windowHandle()) margins = handle->frameMargins();
    if (margins.isNull()) margins = kUsualFrame;
    const QSize frame = window->size().grownBy(margins);
    const QSize area = screen->availableGeometry().size();
    return frame.width() <= area.width() && frame.height() <= area.height();
}

}  // namespace

struct Form::Impl {
    // Design properties.
    QSize clientSize{320, 240};
    FrameStyle frameStyle = FrameStyle::ToolWindow;
    QColor backColor{240, 240, 240};
    PartialPicture picture;
    QIcon icon;  // made at once: the pictures need not be kept
    Text caption;
    Form* owner = nullptr;
    bool acceptsDroppedFiles = false;

    // Present while loaded.
    qt::FormWindow* window = nullptr;
    qt::ClientArea* clientArea = nullptr;
    std::unique_ptr<Container> client;
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<Timer>> timers;
    bool resized = false;  // Form_Resize has run since the load

    // Full screen: allowed, asked for (or how the form opens), and while on
    // screen the layout that shows it.
    bool fullScreenAllowed = false;
    bool fullScreen = false;
    std::unique_ptr<qt::FullScreenLayout> full;
    QRect normalGeometry;  // the framed window's, to go back to

    int border() const { return frameStyle == FrameStyle::BorderOnly ? 1 : 0; }
    QSize windowSize() const {
        return clientSize.grownBy(QMargins(border(), border(), border(), border()));
    }

    void enterFullScreen() {
        if (!full && window->isVisible()) normalGeometry = window->geometry();
        // A fixed size would keep the window from covering the screen.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->setFullScreenLook(true);
        if (!full) {
            full = std::make_unique<qt::FullScreenLayout>(window, clientArea,
                                                          QPoint(border(), border()));
        }
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        window->showFullScreen();
        // Without a window manager nothing else sizes the window to its screen.
        if (screen && window->geometry() != screen->geometry()) {
            window->setGeometry(screen->geometry());
            // A new geometry takes a window out of full screen in Qt's view.
            window->setWindowState(window->windowState() | Qt::WindowFullScreen);
        }
        full->layOut();
        window->activateWindow();
    }

    void leaveFullScreen() {
        full.reset();
        window->setFullScreenLook(false);
        window->showNormal();
        window->setFixedSize(windowSize());
        if (normalGeometry.isValid()) {
            window->setGeometry(QRect(normalGeometry.topLeft(), windowSize()));
        } else {
            window->move(centredFrameTopLeft(window));
            new CentreByFrame(window);
        }
        window->activateWindow();
    }
};

Form::Form() : impl_(std::make_unique<Impl>()) {}

Form::~Form() {
    if (!impl_->window) return;
    impl_->full.reset();
    for (auto& t : impl_->timers) t->stop();
    impl_->controls.clear();
    impl_->timers.clear();
    impl_->client.reset();
    delete impl_->window;
    if (Application* app = Application::instance()) app->formUnloaded(this);
}

bool Form::isLoaded() const { return impl_->window != nullptr; }

bool Form::isVisible() const { return impl_->window && impl_->window->isVisible(); }

Form::Impl& Form::loaded() const {
    if (!impl_->window) throw RuntimeError("Form not loaded");
    return *impl_;
}

void Form::Load() {
    if (isLoaded()) return;
    Impl& d = *impl_;
    d.window = new qt::FormWindow([this] {
        // A disabled window takes no input, its close box included.
        if (impl_->frameStyle == FrameStyle::ToolWindow && isEnabled()) Unload();
    });
    d.window->setAttribute(Qt::WA_QuitOnClose, false);  // the forms decide when to end
    d.window->keyDownHandler = [this](Key key) {
        Impl& d = *impl_;
        if (key == Key::F11 && d.fullScreenAllowed) return setFullScreen(!d.fullScreen);
        if (key == Key::Escape && d.fullScreen) return setFullScreen(false);
        Form_KeyDown(key);
    };
    d.window->grabClient = [this] {
        return impl_->full ? impl_->full->grabClient() : impl_->clientArea->grab().toImage();
    };
    d.window->titleDoubleClickHandler = [this] {
        if (impl_->fullScreenAllowed) setFullScreen(!impl_->fullScreen);
    };
    d.window->filesDroppedHandler = [this](const std::vector<std::filesystem::path>& files) {
        Form_FilesDropped(files);
    };
    d.clientArea = new qt::ClientArea(d.window);
    d.clientArea->contextMenuHandler = [this] { Form_ContextMenu(); };
    d.client = std::make_unique<ClientContainer>(*this, d.clientArea);
    d.resized = false;
    if (Application* app = Application::instance()) app->formLoaded(this);

    Design();

    // The design is fixed now: frame, size, look.
    const int b = d.border();
    // Window types the window managers know: a splash screen for the logo, a
    // normal fixed-size window for the program, a dialog for an owned form.
    if (d.frameStyle == FrameStyle::BorderOnly) {
        d.window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    } else if (d.owner) {
        d.window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowCloseButtonHint);
    } else {
        d.window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    }
    d.window->setAcceptDrops(d.acceptsDroppedFiles);
    d.window->setBorder(b);
    d.window->setFixedSize(d.clientSize.width() + 2 * b, d.clientSize.height() + 2 * b);
    d.clientArea->setGeometry(b, b, d.clientSize.width(), d.clientSize.height());
    d.clientArea->setBackColor(d.backColor);
    d.clientArea->setPicture(d.picture);
    d.window->setWindowTitle(toQString(d.caption));
    if (!d.icon.isNull()) d.window->setWindowIcon(d.icon);
    applyTabOrder();

    Form_Load();
}

void Form::Show() {
    Load();
    if (!isLoaded()) return;  // Form_Load unloaded it
    Impl& d = *impl_;
    if (d.window->isVisible()) {
        d.window->raise();
        return;
    }
    if (d.owner && d.owner->isLoaded()) {
        // Owned through the native windows, not as a child widget: a child
        // would be disabled together with its disabled owner.
        d.window->winId();
        auto* owner = static_cast<QWidget*>(d.owner->native());
        owner->winId();
        d.window->windowHandle()->setTransientParent(owner->windowHandle());
        // Centred on the screen its owner is on (full screen there, maybe).
        if (owner->screen()) d.window->setScreen(owner->screen());
        new OwnedInFront(d.window, owner);
    }
    // A window too large for its screen's work area would hide part of itself.
    if (d.fullScreenAllowed && !d.fullScreen && !fitsWorkArea(d.window)) d.fullScreen = true;
    if (!d.fullScreen) centre();
    if (!d.resized) {
        d.resized = true;
        Form_Resize();
        if (!isLoaded()) return;
    }
    // Showing a window lets pending events run (Qt does for a splash window),
    // so one of the form's own handlers may unload it here (a logo timer due
    // after a slow load).
    QWidget* const window = d.window;
    if (d.fullScreen) {
        d.enterFullScreen();
        if (impl_->window != window) return;
    } else {
        window->show();
        if (impl_->window != window) return;
        new CentreByFrame(d.window);
        // Without a window manager the frame is known only now; keep it centred.
        centre();
    }
    // The first control in tab order takes the focus.
    Control* first = nullptr;
    for (auto& c : d.controls) {
        if (c->tabIndex() < 0 || !takesFocus(*c) || !widgetOf(*c)->isVisibleTo(d.window)) continue;
        if (!first || c->tabIndex() < first->tabIndex()) first = c.get();
    }
    if (first) widgetOf(*first)->setFocus(Qt::OtherFocusReason);
}

void Form::centre() {
    Impl& d = *impl_;
    if (!QGuiApplication::primaryScreen()) return;
    // QWidget::move places a window's frame; the frame's size includes margins.
    d.window->winId();
    const QPoint topLeft = centredFrameTopLeft(d.window);
    if (d.window->frameGeometry().topLeft() != topLeft || !d.window->isVisible()) {
        d.window->move(topLeft);
    }
}

void Form::Unload() {
    if (!isLoaded()) return;
    Int16 cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0 || !isLoaded()) return;

    Impl& d = *impl_;
    for (auto& t : d.timers) t->stop();
    d.full.reset();
    d.window->hide();
    d.window->setEnabled(false);
    // The window's picture goes now, not with the window once control is
    // back in the event loop: the next window's first paint comes before that.
    d.clientArea->setPicture({});

    auto* remains = new Remains;
    remains->controls = std::move(d.controls);
    remains->timers = std::move(d.timers);
    remains->client = std::move(d.client);
    remains->window = d.window;
    remains->deleteLater();

    // The next load starts from the design again.
    impl_ = std::make_unique<Impl>();
    if (Application* app = Application::instance()) app->formUnloaded(this);
}

void Form::setEnabled(bool enabled) {
    if (impl_->window) impl_->window->setEnabled(enabled);
}

bool Form::isEnabled() const { return impl_->window ? impl_->window->isEnabled() : true; }

void Form::setCaption(const Text& caption) {
    impl_->caption = caption;
    if (impl_->window) impl_->window->setWindowTitle(toQString(caption));
}

Text Form::caption() const { return impl_->caption; }

void Form::setClientSize(int width, int height) {
    impl_->clientSize = QSize(width, height);
    if (impl_->full) {
        impl_->clientArea->resize(width, height);
        impl_->full->layOut();
    } else if (impl_->window && impl_->window->isVisible()) {
        const int b = impl_->border();
        impl_->window->setFixedSize(width + 2 * b, height + 2 * b);
        impl_->clientArea->resize(width, height);
    }
}

void Form::setFrameStyle(FrameStyle style) { impl_->frameStyle = style; }

void Form::setBackColor(Color color) {
    impl_->backColor = qt::toQColor(color);
    if (impl_->clientArea) impl_->clientArea->setBackColor(impl_->backColor);
}

void Form::setPicture(const Picture& picture) {
    // Three bytes a pixel hold an opaque picture exactly; each part is made
    // straight from them, with no copy in between.
    const QImage kept = qt::wrap(picture).convertToFormat(QImage::Format_RGB888);
    setPicture(PartialPicture{qt::toSize(kept.size()), [kept](const Rect& rect) {
                                  const Rect part = rect.intersected(qt::toRect(kept.rect()));
                                  Picture out(part.width(), part.height());
                                  for (int y = 0; y < part.height(); ++y) {
                                      const uchar* in =
                                          kept.constScanLine(part.top() + y) + part.left() * 3;
                                      std::uint32_t* row = out.row(y);
                                      for (int x = 0; x < part.width(); ++x, in += 3) {
                                          row[x] = qRgb(in[0], in[1], in[2]);
                                      }
                                  }
                                  return out;
                              }});
}

void Form::setPicture(const PartialPicture& picture) {
    impl_->picture = picture;
    if (impl_->clientArea) impl_->clientArea->setPicture(picture);
}

void Form::setOwner(Form* owner) { impl_->owner = owner; }

void Form::setFullScreenAllowed(bool allowed) { impl_->fullScreenAllowed = allowed; }

void Form::setAcceptsDroppedFiles(bool accepts) { impl_->acceptsDroppedFiles = accepts; }

void Form::setFullScreen(bool on) {
    Impl& d = *impl_;
    const bool was = d.fullScreen;
    d.fullScreen = on;
    if (!d.window || !d.window->isVisible() || on == was) return;
    if (on) {
        d.enterFullScreen();
    } else {
        d.leaveFullScreen();
    }
}

bool Form::isFullScreen() const { return impl_->fullScreen; }

Control* Form::controlAt(Point clientPoint) const {
    const Impl& d = loaded();
    const QPoint at = qt::toQPoint(clientPoint);
    if (!d.clientArea->rect().contains(at)) return nullptr;
    // Hit-testing is the window's own; the nearest widget that is a control
    // takes the click (a picture box's inner area belongs to the box).
    for (QWidget* w = d.clientArea->childAt(at); w && w != d.clientArea; w = w->parentWidget()) {
        for (const auto& c : d.controls) {
            if (widgetOf(*c) == w) return c.get();
        }
    }
    return nullptr;
}

void Form::setIcon(const std::vector<Picture>& sizes) {
    QIcon icon;
    for (const Picture& size : sizes) icon.addPixmap(QPixmap::fromImage(qt::toQImage(size)));
    impl_->icon = icon;
}

Container& Form::client() { return *loaded().client; }

Timer& Form::addTimer(int intervalMs) {
    Impl& d = loaded();
    d.timers.push_back(std::make_unique<Timer>());
    Timer& timer = *d.timers.back();
    timer.setInterval(intervalMs);
    return timer;
}

void* Form::native() const { return loaded().window; }

Picture Form::grab() const { return qt::toPicture(qt::grabImage(*this)); }

Rect Form::frameGeometry() const { return qt::toRect(loaded().window->frameGeometry()); }

Rect Form::clientGeometry() const {
    const Impl& d = loaded();
    if (d.full) {
        const QRect picture = qt::toQRect(d.full->letterbox().picture());
        return qt::toRect(QRect(d.window->mapToGlobal(picture.topLeft()), picture.size()));
    }
    return qt::toRect(QRect(d.clientArea->mapToGlobal(QPoint(0, 0)), d.clientArea->size()));
}

namespace qt {

QImage grabImage(const Form& form) {
    return static_cast<FormWindow*>(nativeWidget(form))->grabClient();
}

}  // namespace qt

void Form::adoptControl(std::unique_ptr<Control> control) {
    loaded().controls.push_back(std::move(control));
}

void Form::applyTabOrder() {
    if (!impl_->window) return;
    std::vector<Control*> order;
    for (auto& c : impl_->controls) {
        if (c->tabIndex() >= 0 && takesFocus(*c)) order.push_back(c.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(widgetOf(*order[i - 1]), widgetOf(*order[i]));
    }
}

}  // namespace tk
