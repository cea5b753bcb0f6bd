/*
 * Plays a window for tests. Each window adds itself to the program-wide list when built and leaves
 * it when destroyed. Scripted input goes either to the shown text box or button under the point,
 * or to the form's event handlers, mostly only while the window is enabled and shown. Paint
 * requests only grow a dirty rectangle; input methods, show and repaintNow then call flushPaints,
 * which hands that whole rectangle to the form's paint event, and present copies the drawn pixels
 * into the picture tests read. Sizes come from a settable screen, by default 1280 by 1024 at scale
 * 1.
 */
#include <algorithm>

#include "toolkit/null/native.h"

namespace tk::null {

// Returns null for a control of another kind, which nativeAt relies on to tell the two kinds
// apart.
NullTextBox* asTextBox(backend::NativeControl* control) {
    return dynamic_cast<NullTextBox*>(control);
}
NullButton* asButton(backend::NativeControl* control) { return dynamic_cast<NullButton*>(control); }

NullWindow::NullWindow(backend::WindowEvents& events) : events_(events) {
    state().windows.push_back(this);
}

NullWindow::~NullWindow() {
    auto& windows = state().windows;
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

NullWindow& windowOf(const Form& form) { return *static_cast<NullWindow*>(form.native()); }

std::vector<NullWindow*> openWindows() { return state().windows; }

// Walks newest to oldest, so when captions repeat the most recent visible window is found; hidden
// windows are passed over.
NullWindow* findWindow(const Text& caption) {
    const auto& windows = state().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isVisible() && (*it)->caption() == caption) return *it;
    }
    return nullptr;
}

NullTextBox* NullWindow::focusedTextBox() const { return asTextBox(focused_); }

// The first visible control in tab order whose rectangle holds the point wins; overlapping
// controls later in the order are never reached.
backend::NativeControl* NullWindow::nativeAt(Point at) const {
    for (backend::NativeControl* control : tabOrder_) {
        if (const NullTextBox* box = asTextBox(control)) {
            if (box->visible() && box->rect().contains(at)) return control;
        } else if (const NullButton* button = asButton(control)) {
            if (button->visible() && button->rect().contains(at)) return control;
        }
    }
    return nullptr;
}

void NullWindow::click(Point at) {
    press(kLeftButton, at);
    release(kLeftButton, at);
}

// A press over a control only focuses it and, for the left button, remembers it for the release;
// the form then gets no mouseDown. Paints flush even when the input is ignored.
void NullWindow::press(int button, Point at, int shift) {
    if (enabled_ && visible_) {
        if (backend::NativeControl* control = nativeAt(at)) {
            control->focus();
            if (button == kLeftButton) pressedNative_ = control;
        } else {
            events_.mouseDown(button, at, shift);
        }
    }
    flushPaints();
}

void NullWindow::release(int button, Point at) {
    // Only a left release can end a control's press. The remembered control is cleared before any
    // click handler runs, so that handler finds no press pending.
    backend::NativeControl* const pressed = button == kLeftButton ? pressedNative_ : nullptr;
    if (button == kLeftButton) pressedNative_ = nullptr;
    if (pressed) {
        // The control that took the press takes its release, wherever it is.
        NullButton* clicked = asButton(pressed);
        // The button clicks only if the release lands on it again; a release elsewhere drops the
        // press silently.
        if (clicked && nativeAt(at) == pressed) clicked->press();
    } else if (enabled_ && visible_) {
        events_.mouseUp(button, at);
    }
    flushPaints();
}

// The form gets mouseDoubleClick between two left releases. The second release finds no control
// press pending, so it reaches the form's mouseUp even over a control.
void NullWindow::doubleClick(Point at) {
    press(kLeftButton, at);
    release(kLeftButton, at);
    if (enabled_ && visible_) events_.mouseDoubleClick();
    release(kLeftButton, at);
}

void NullWindow::key(Key key) {
    if (enabled_ && visible_) events_.keyDown(key);
    flushPaints();
}

// A close request reaches the form even when the window is hidden or disabled.
void NullWindow::close() {
    events_.closeRequested();
    flushPaints();
}

void NullWindow::drop(const std::vector<std::filesystem::path>& files) {
    // A drop needs the accept flag and an enabled window, but not a shown one.
    if (acceptsDrops_ && enabled_) events_.filesDropped(files);
    flushPaints();
}

void NullWindow::setScreen(Size size, Rect workArea, double scale) {
    screenSize_ = size;
    workArea_ = workArea;
    scale_ = scale;
    events_.geometryChanged();
    flushPaints();
}

void NullWindow::setFrame(const backend::Frame& frame) {
    frame_ = frame;
    // An owned window opens on its owner's screen, to be centred there.
    if (const auto* owner = dynamic_cast<const NullWindow*>(frame.owner)) {
        screenSize_ = owner->screenSize_;
        workArea_ = owner->workArea_;
        scale_ = owner->scale_;
    }
}
void NullWindow::setCaption(const Text& caption) { caption_ = caption; }
void NullWindow::setIcon(const std::vector<Picture>&) {}
void NullWindow::setAcceptsDroppedFiles(bool accepts) { acceptsDrops_ = accepts; }

void NullWindow::setClientSize(Size outputSize) {
    clientSize_ = outputSize;
    // While full screen, the placement keeps covering the screen; setFullScreen(false) applies the
    // stored size later.
    if (!fullScreen_) placement_ = Rect(placement_.topLeft(), outputSize);
}

Size NullWindow::outputSize() const { return fullScreen_ ? screenSize_ : clientSize_; }

// The horizontal offset may go negative but the vertical one is held at zero. With a 1280x1024
// work area at the origin, a 1400x800 window gets left -60 and top 112, and a 1400x1100 window
// gets top 0 rather than -38.
void NullWindow::centre() {
    const Size s = placement_.size();
    placement_ =
        Rect(workArea_.left() + (workArea_.width() - s.width) / 2,
             workArea_.top() + std::max(0, (workArea_.height() - s.height) / 2), s.width, s.height);
}

bool NullWindow::fitsWorkArea() const {
    return clientSize_.width <= workArea_.width() && clientSize_.height <= workArea_.height();
}

void NullWindow::show() {
    visible_ = true;
    flushPaints();
}

void NullWindow::hide() { visible_ = false; }

void NullWindow::setFullScreen(bool on) {
    fullScreen_ = on;
    // Leaving full screen restores the client size at the old top-left.
    placement_ = on ? Rect(Point{0, 0}, screenSize_) : Rect(placement_.topLeft(), clientSize_);
}

// Focusing the window itself takes the focus from every control.
void NullWindow::focus() { focused_ = nullptr; }

void NullWindow::present(const Picture& buffer, const Rect& part) {
    // A buffer of a new size replaces the shown picture with a fresh one, so pixels outside part
    // come from that fresh picture, not from earlier frames.
    if (shown_.size() != buffer.size()) shown_ = Picture(buffer.width(), buffer.height());
    const Rect r = part.intersected(buffer.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::copy_n(buffer.row(y) + r.left(), r.width(), shown_.row(y) + r.left());
    }
}

// Requests merge into one bounding rectangle: (0,0,10,10) then (20,20,5,5) gives (0,0,25,25),
// painted once.
void NullWindow::invalidate(const Rect& part) { dirty_ = dirty_.united(part); }

void NullWindow::repaintNow(const Rect& part) {
    invalidate(part);
    flushPaints();
}

// A hidden window keeps its dirty area until it is shown. The area is cleared before the paint
// event, so invalidations made while painting wait for the next flush.
void NullWindow::flushPaints() {
    if (!visible_ || dirty_.isEmpty()) return;
    const Rect part = dirty_;
    dirty_ = {};
    events_.paint(part);
}

Rect NullWindow::clientGeometry() const {
    return fullScreen_ ? Rect(Point{0, 0}, screenSize_) : placement_;
}

std::unique_ptr<backend::NativeTextBox> NullWindow::createTextBox() {
    return std::make_unique<NullTextBox>(*this);
}

std::unique_ptr<backend::NativeButton> NullWindow::createButton(const Text& caption) {
    return std::make_unique<NullButton>(*this, caption);
}

void NullWindow::setTabOrder(const std::vector<backend::NativeControl*>& order) {
    tabOrder_ = order;
}

}  // namespace tk::null

namespace tk::backend {

std::unique_ptr<Window> createWindow(WindowEvents& events) {
    return std::make_unique<null::NullWindow>(events);
}

// Keeps the remains alive in the program-wide state rather than freeing them inside the calling
// handler.
void releaseLater(std::shared_ptr<void> remains) {
    null::state().remains.push_back(std::move(remains));
}

void reportHandlerError(const char*) {
    // Nothing shows it: the tests see the handler's effects, or their absence.
}

}  // namespace tk::backend
