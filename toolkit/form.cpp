#include "toolkit/form.h"

#include <algorithm>
#include <climits>

#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/form_core.h"

namespace tk {

using core::Canvas;
using core::Kind;
using core::Node;

namespace {

// The client area of a form, as a container.
class ClientContainer : public Container {
  public:
    ClientContainer(Form& form, core::Area& area) : Container(form, area) {}
};

// What an unloaded form leaves behind: let go once control is back in the
// program's loop, so that a handler of the form may unload it safely.
struct Remains {
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unique_ptr<Container> client;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<backend::Window> window;
    // What the window reports to, until the window goes.
    std::shared_ptr<void> events;

    ~Remains() {
        controls.clear();
        timers.clear();
        client.reset();
        canvas.reset();
        window.reset();
        events.reset();
    }
};

backend::NativeControl* nativeOf(const Control& c) { return c.node().native(); }

}  // namespace

struct Form::Impl : backend::WindowEvents {
    explicit Impl(Form& f) : form(f) {}

    Form& form;
    // Design properties.
    Size clientSize{320, 240};
    FrameStyle frameStyle = FrameStyle::ToolWindow;
    Color backColor{240, 240, 240};
    PartialPicture picture;
    std::vector<Picture> icons;
    Text caption;
    Form* owner = nullptr;
    bool fullScreenAllowed = false;
    bool fullScreen = false;  // wanted before the show, or in full screen now
    bool acceptsDroppedFiles = false;

    // Present while loaded.
    std::unique_ptr<backend::Window> window;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Container> client;
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<Timer>> timers;
    bool resized = false;     // Form_Resize has run since the load
    Node* pressed = nullptr;  // the label a left press went to
    // The last pointer shown over a control, scaled from which, by how much.
    Cursor pointer;
    const Cursor::Native* pointerFrom = nullptr;
    double pointerFactor = 1;

    bool inFullScreen() const { return window && fullScreen && window->isVisible(); }
    Size outputClientSize() const {
        const double scale = window->scale();
        return Size{int(clientSize.width * scale + 0.5), int(clientSize.height * scale + 0.5)};
    }
    // Gives the framed window the client area at its scale, which may
    // depend on the design's size.
    void sizeWindow() {
        window->setDesignSize(clientSize);
        window->setClientSize(outputClientSize());
    }
    std::optional<Point> toClient(Point p) const { return canvas->view().toClient(p); }

    // --- What the window reports ---

    void paint(const Rect& part) override { canvas->paint(part); }

    void mouseDown(int button, Point at, int shift) override {
        if (!window->isEnabled()) return;
        const auto p = toClient(at);
        if (!p) return;
        Node* node = canvas->hitTest(*p);
        const bool taken = node && node->kind == Kind::Label && node->mouseDown;
        // A right press that no control wants opens the form's menu.
        if (button == kRightButton && !taken) {
            core::runHandler([this] { form.Form_ContextMenu(); });
            return;
        }
        if (!node || node->kind != Kind::Label) return;
        if (button == kLeftButton) pressed = node;
        if (node->mouseDown) {
            const Rect r = canvas->clientRect(*node);
            const MouseEvent e{button, shift, float(p->x - r.left()), float(p->y - r.top())};
            auto handler = node->mouseDown;  // the handler may replace itself
            core::runHandler([&] { handler(e); });
        }
    }

    void mouseUp(int button, Point at) override {
        if (button != kLeftButton) return;
        Node* node = pressed;
        pressed = nullptr;
        if (!node || !window->isEnabled()) return;
        const auto p = toClient(at);
        if (p && canvas->clientRect(*node).contains(*p) && node->click) {
            auto handler = node->click;
            core::runHandler(handler);
        }
    }

    // The second press of a double click raises neither a press nor a
    // click, as on the classic platform: a double click on 정답보기 opens
    // the panel once instead of opening it and closing it again.
    void mouseDoubleClick() override { pressed = nullptr; }

    Cursor cursorAt(Point at) override {
        const auto p = toClient(at);
        for (Node* n = p ? canvas->hitTest(*p) : nullptr; n; n = n->parent->owner) {
            if (n->cursor.isArrow()) continue;
            // Shown scaled, the pointer grows with the picture.
            if (n->cursor.native() != pointerFrom || pointer.isArrow() ||
                pointerFactor != canvas->factor()) {
                pointerFrom = n->cursor.native();
                pointerFactor = canvas->factor();
                pointer = n->cursor.scaled(pointerFactor);
            }
            return pointer;
        }
        return Cursor();
    }

    void keyDown(Key key) override {
        if (!window->isEnabled()) return;
        if (key == Key::F11 && fullScreenAllowed) return form.setFullScreen(!fullScreen);
        if (key == Key::Escape && fullScreen && fullScreenAllowed) return form.setFullScreen(false);
        core::runHandler([&] { form.Form_KeyDown(key); });
    }

    void closeRequested() override {
        // A disabled window takes no input, its close box included; a
        // border-only window has none.
        if (frameStyle == FrameStyle::ToolWindow && window->isEnabled()) form.Unload();
    }

    void titleDoubleClicked() override {
        if (fullScreenAllowed && window->isEnabled()) form.setFullScreen(!fullScreen);
    }

    void filesDropped(const std::vector<std::filesystem::path>& files) override {
        if (!window->isEnabled() || files.empty()) return;
        core::runHandler([&] { form.Form_FilesDropped(files); });
    }

    void geometryChanged() override {
        if (!inFullScreen()) sizeWindow();
        canvas->layOut(inFullScreen());
    }
};

Form::Form() : impl_(std::make_unique<Impl>(*this)) {}

Form::~Form() {
    if (!impl_->window) return;
    for (auto& t : impl_->timers) t->stop();
    impl_->controls.clear();
    impl_->timers.clear();
    impl_->client.reset();
    impl_->canvas.reset();
    impl_->window.reset();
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
    d.window = backend::createWindow(d);
    d.canvas = std::make_unique<Canvas>(*d.window, d.clientSize);
    d.client = std::make_unique<ClientContainer>(*this, d.canvas->client());
    d.resized = false;
    if (Application* app = Application::instance()) app->formLoaded(this);

    Design();

    // The design is fixed now: frame, size, look.
    backend::Frame frame;
    frame.style = d.frameStyle;
    if (d.frameStyle == FrameStyle::ToolWindow && d.owner && d.owner->isLoaded()) {
        frame.owner = d.owner->impl_->window.get();
    }
    backend::Window& w = *d.window;
    w.setFrame(frame);
    w.setCaption(d.caption);
    w.setIcon(d.icons);
    w.setAcceptsDroppedFiles(d.acceptsDroppedFiles);
    d.canvas->setClientSize(d.clientSize);
    d.sizeWindow();
    d.canvas->setBackColor(d.backColor);
    d.canvas->setPicture(d.picture);
    d.canvas->layOut(false);
    applyTabOrder();

    Form_Load();
}

void Form::Show() {
    Load();
    if (!isLoaded()) return;  // Form_Load unloaded it
    Impl& d = *impl_;
    backend::Window* const window = d.window.get();
    if (window->isVisible()) {
        window->raise();
        return;
    }
    // A window too large for its screen's work area would hide part of itself.
    const bool mayFill = d.fullScreenAllowed && d.frameStyle == FrameStyle::ToolWindow && !d.owner;
    if (mayFill && !d.fullScreen && !window->fitsWorkArea()) d.fullScreen = true;
    if (!mayFill) d.fullScreen = false;
    window->centre();
    if (!d.resized) {
        d.resized = true;
        Form_Resize();
        if (impl_->window.get() != window) return;
    }
    if (d.fullScreen) window->setFullScreen(true);
    // Showing a window may let pending events run, so one of the form's own
    // handlers may unload it here (a logo timer due after a slow load).
    window->show();
    if (impl_->window.get() != window) return;
    d.canvas->layOut(d.fullScreen);
    // The first control in tab order takes the focus.
    Control* first = nullptr;
    for (auto& c : d.controls) {
        if (c->tabIndex() < 0 || !nativeOf(*c) || !d.canvas->shown(c->node())) continue;
        if (!first || c->tabIndex() < first->tabIndex()) first = c.get();
    }
    if (first) {
        nativeOf(*first)->focus();
    } else {
        window->focus();
    }
}

void Form::Unload() {
    if (!isLoaded()) return;
    Int16 cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0 || !isLoaded()) return;

    Impl& d = *impl_;
    for (auto& t : d.timers) t->stop();
    // Hidden and gone from the screen now; its objects go once the handler
    // that unloaded it has returned.
    d.window->hide();
    d.window->setEnabled(false);
    d.canvas->setPicture({});

    auto remains = std::make_shared<Remains>();
    remains->controls = std::move(d.controls);
    remains->timers = std::move(d.timers);
    remains->client = std::move(d.client);
    remains->canvas = std::move(d.canvas);
    remains->window = std::move(d.window);

    // The next load starts from the design again.
    remains->events = std::shared_ptr<Impl>(std::move(impl_));
    impl_ = std::make_unique<Impl>(*this);
    backend::releaseLater(std::move(remains));
    if (Application* app = Application::instance()) app->formUnloaded(this);
}

void Form::setEnabled(bool enabled) {
    if (impl_->window) impl_->window->setEnabled(enabled);
}

bool Form::isEnabled() const { return impl_->window ? impl_->window->isEnabled() : true; }

void Form::setCaption(const Text& caption) {
    impl_->caption = caption;
    if (impl_->window) impl_->window->setCaption(caption);
}

Text Form::caption() const { return impl_->caption; }

void Form::setClientSize(int width, int height) {
    Impl& d = *impl_;
    d.clientSize = Size{width, height};
    if (!d.window) return;
    d.canvas->setClientSize(d.clientSize);
    if (!d.inFullScreen()) d.sizeWindow();
    d.canvas->layOut(d.inFullScreen());
}

void Form::setFrameStyle(FrameStyle style) { impl_->frameStyle = style; }

void Form::setBackColor(Color color) {
    impl_->backColor = color;
    if (impl_->canvas) impl_->canvas->setBackColor(color);
}

void Form::setPicture(const Picture& picture) {
    const auto kept = std::make_shared<const Picture>(picture);
    setPicture(
        PartialPicture{picture.size(), [kept](const Rect& rect) { return kept->copy(rect); }});
}

void Form::setPicture(const PartialPicture& picture) {
    impl_->picture = picture;
    if (impl_->canvas) impl_->canvas->setPicture(picture);
}

void Form::setOwner(Form* owner) { impl_->owner = owner; }

void Form::setIcon(const std::vector<Picture>& sizes) {
    impl_->icons = sizes;
    if (impl_->window) impl_->window->setIcon(sizes);
}

void Form::setFullScreenAllowed(bool allowed) { impl_->fullScreenAllowed = allowed; }

void Form::setAcceptsDroppedFiles(bool accepts) { impl_->acceptsDroppedFiles = accepts; }

void Form::setFullScreen(bool on) {
    Impl& d = *impl_;
    const bool was = d.fullScreen;
    d.fullScreen = on;
    if (!d.window || !d.window->isVisible() || on == was) return;
    d.window->setFullScreen(on);
    if (!on) d.sizeWindow();
    d.canvas->layOut(on);
}

bool Form::isFullScreen() const { return impl_->fullScreen; }

Control* Form::controlAt(Point clientPoint) const {
    const Impl& d = loaded();
    const Node* hit = d.canvas->hitTest(clientPoint, true);
    for (const auto& c : d.controls) {
        if (&c->node() == hit) return c.get();
    }
    return nullptr;
}

Container& Form::client() { return *loaded().client; }

core::Canvas& Form::canvas() const { return *loaded().canvas; }

Timer& Form::addTimer(int intervalMs) {
    Impl& d = loaded();
    d.timers.push_back(std::make_unique<Timer>());
    Timer& timer = *d.timers.back();
    timer.setInterval(intervalMs);
    return timer;
}

void* Form::native() const { return loaded().window->handle(); }

Picture Form::grab() const { return loaded().canvas->grab(); }

Rect Form::frameGeometry() const { return loaded().window->frameGeometry(); }

Rect Form::clientGeometry() const {
    const Impl& d = loaded();
    const Rect window = d.window->clientGeometry();
    if (!d.inFullScreen()) return window;
    // Where the scaled client lies, in the platform's pixels.
    const Rect picture = d.canvas->view().picture();
    const double scale = double(window.width()) / std::max(1, d.window->outputSize().width);
    const auto at = [scale](int v) { return int(v * scale + 0.5); };
    return Rect(window.left() + at(picture.left()), window.top() + at(picture.top()),
                at(picture.width()), at(picture.height()));
}

void Form::adoptControl(std::unique_ptr<Control> control) {
    loaded().controls.push_back(std::move(control));
}

void Form::applyTabOrder() {
    if (!impl_->window) return;
    std::vector<Control*> order;
    for (auto& c : impl_->controls) {
        if (nativeOf(*c)) order.push_back(c.get());
    }
    // Controls without an index come last.
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) {
        const int ia = a->tabIndex() < 0 ? INT_MAX : a->tabIndex();
        const int ib = b->tabIndex() < 0 ? INT_MAX : b->tabIndex();
        return ia < ib;
    });
    std::vector<backend::NativeControl*> natives;
    for (Control* c : order) natives.push_back(nativeOf(*c));
    impl_->window->setTabOrder(natives);
}

}  // namespace tk
