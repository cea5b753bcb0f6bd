#include "toolkit/form.h"

#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/win32/gui.h"
#include "toolkit/win32/placement.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace tk {

using win32::FormWindow;
using win32::Node;

namespace {

// The client area of a form, as a container.
class ClientContainer : public Container {
  public:
    ClientContainer(Form& form, win32::Area* area) : Container(form, area) {}
};

// What an unloaded form leaves behind: let go once control is back in the
// program's loop, so that a handler of the form may unload it safely.
struct Remains {
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unique_ptr<Container> client;
    std::unique_ptr<FormWindow> window;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    ~Remains() {
        controls.clear();
        timers.clear();
        client.reset();
        window.reset();
        if (bigIcon) DestroyIcon(bigIcon);
        if (smallIcon) DestroyIcon(smallIcon);
    }
};

Node& nodeOf(const Control& c) { return *static_cast<Node*>(c.native()); }

bool takesFocus(const Control& c) {
    const Node& n = nodeOf(c);
    return n.kind == win32::Kind::TextBox || n.kind == win32::Kind::Button;
}

// An icon from a picture: 32-bit colour with its alpha, and an empty mask.
HICON makeIcon(const Picture& picture) {
    if (picture.isNull()) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = picture.width();
    header.bV5Height = -picture.height();
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    std::copy_n(picture.data(), std::size_t(picture.width()) * picture.height(),
                static_cast<std::uint32_t*>(bits));
    // Rows of whole 16-bit words, all clear: the alpha alone shapes the icon.
    const std::vector<BYTE> clear(std::size_t((picture.width() + 15) / 16 * 2) * picture.height());
    const HBITMAP mask = CreateBitmap(picture.width(), picture.height(), 1, 1, clear.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

// The program's icon resource at the size of two system metrics; none in
// programs without it.
HICON resourceIcon(int widthMetric, int heightMetric) {
    return HICON(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(win32::kIconResource),
                            IMAGE_ICON, GetSystemMetrics(widthMetric),
                            GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

// The picture nearest to size pixels, larger ones preferred.
const Picture* nearest(const std::vector<Picture>& sizes, int size) {
    const Picture* best = nullptr;
    for (const Picture& p : sizes) {
        if (p.isNull()) continue;
        if (!best) {
            best = &p;
            continue;
        }
        const int d = p.width() - size;
        const int bestD = best->width() - size;
        const bool better =
            (d >= 0 && (bestD < 0 || d < bestD)) || (d < 0 && bestD < 0 && d > bestD);
        if (better) best = &p;
    }
    return best;
}

// The work area of the window's monitor, less panels and taskbars.
Rect workArea(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    return win32::toRect(info.rcWork);
}

}  // namespace

struct Form::Impl {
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
    std::unique_ptr<FormWindow> window;
    std::unique_ptr<Container> client;
    std::vector<std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<Timer>> timers;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    bool resized = false;  // Form_Resize has run since the load
};

Form::Form() : impl_(std::make_unique<Impl>()) {}

Form::~Form() {
    if (!impl_->window) return;
    for (auto& t : impl_->timers) t->stop();
    impl_->controls.clear();
    impl_->timers.clear();
    impl_->client.reset();
    impl_->window.reset();
    if (impl_->bigIcon) DestroyIcon(impl_->bigIcon);
    if (impl_->smallIcon) DestroyIcon(impl_->smallIcon);
    if (Application* app = Application::instance()) app->formUnloaded(this);
}

bool Form::isLoaded() const { return impl_->window != nullptr; }

bool Form::isVisible() const { return impl_->window && IsWindowVisible(impl_->window->hwnd()); }

Form::Impl& Form::loaded() const {
    if (!impl_->window) throw RuntimeError("Form not loaded");
    return *impl_;
}

void Form::Load() {
    if (isLoaded()) return;
    Impl& d = *impl_;
    win32::FormEvents events;
    events.closeBox = [this] {
        // A disabled window takes no input, its close box included.
        if (impl_->frameStyle == FrameStyle::ToolWindow && isEnabled()) Unload();
    };
    events.keyDown = [this](Key key) { Form_KeyDown(key); };
    events.toggleFullScreen = [this](bool toggle) {
        if (!impl_->fullScreenAllowed) return false;
        setFullScreen(toggle ? !isFullScreen() : false);
        return true;
    };
    events.contextMenu = [this] { Form_ContextMenu(); };
    events.filesDropped = [this](const std::vector<std::filesystem::path>& files) {
        Form_FilesDropped(files);
    };
    d.window = std::make_unique<FormWindow>(std::move(events), d.clientSize);
    d.client = std::make_unique<ClientContainer>(*this, &d.window->client());
    d.resized = false;
    if (Application* app = Application::instance()) app->formLoaded(this);

    Design();

    // The design is fixed now: frame, size, look.
    FormWindow& w = *d.window;
    DWORD style = WS_CLIPCHILDREN;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    if (d.frameStyle == FrameStyle::BorderOnly) {
        // A splash: one-pixel border, no title bar, out of the taskbar.
        style |= WS_POPUP | WS_BORDER;
        exStyle |= WS_EX_TOOLWINDOW;
    } else if (d.owner && d.owner->isLoaded()) {
        // A dialog of its owner: a small caption with a close box, in front
        // of the owner, out of the taskbar.
        style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
        exStyle |= WS_EX_TOOLWINDOW;
        owner = static_cast<HWND>(d.owner->native());
    } else {
        // The program's window: a normal caption with the icon, the title,
        // minimise and close, at a fixed size (no maximise box, no sizing
        // border); in the taskbar and the window switcher.
        style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        exStyle |= WS_EX_APPWINDOW;
    }
    w.setClientSize(d.clientSize);
    w.applyFrame(style, exStyle, owner);
    w.setBackColor(d.backColor);
    w.setPicture(d.picture);
    SetWindowTextW(w.hwnd(), win32::wide(d.caption));
    DragAcceptFiles(w.hwnd(), d.acceptsDroppedFiles ? TRUE : FALSE);
    if (!d.icons.empty()) {
        // The program's icon resource has the sizes captions and the taskbar
        // are drawn at, each made for its size: it stands for the program's
        // pictures where the program has one.
        d.bigIcon = resourceIcon(SM_CXICON, SM_CYICON);
        d.smallIcon = d.bigIcon ? resourceIcon(SM_CXSMICON, SM_CYSMICON) : nullptr;
    }
    if (!d.icons.empty() && !d.bigIcon) {
        const Picture* big = nearest(d.icons, GetSystemMetrics(SM_CXICON));
        const Picture* small = nearest(d.icons, GetSystemMetrics(SM_CXSMICON));
        d.bigIcon = big ? makeIcon(*big) : nullptr;
        if (small && d.bigIcon) {
            d.smallIcon =
                HICON(CopyImage(makeIcon(*small), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                GetSystemMetrics(SM_CYSMICON), LR_COPYDELETEORG));
        }
    }
    if (d.bigIcon) SendMessageW(w.hwnd(), WM_SETICON, ICON_BIG, LPARAM(d.bigIcon));
    if (d.smallIcon) SendMessageW(w.hwnd(), WM_SETICON, ICON_SMALL, LPARAM(d.smallIcon));
    applyTabOrder();

    Form_Load();
}

void Form::Show() {
    Load();
    if (!isLoaded()) return;  // Form_Load unloaded it
    Impl& d = *impl_;
    const HWND hwnd = d.window->hwnd();
    if (IsWindowVisible(hwnd)) {
        SetForegroundWindow(hwnd);
        return;
    }
    if (d.owner && d.owner->isLoaded()) {
        SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, LONG_PTR(d.owner->native()));
    }
    centre();
    if (!d.resized) {
        d.resized = true;
        Form_Resize();
        if (!isLoaded()) return;
    }
    // A window larger than its screen's work area is shown whole, full screen.
    if (d.fullScreenAllowed && d.frameStyle == FrameStyle::ToolWindow && !d.owner) {
        RECT frame;
        GetWindowRect(hwnd, &frame);
        const Rect area = workArea(hwnd);
        if (frame.right - frame.left > area.width() || frame.bottom - frame.top > area.height()) {
            d.fullScreen = true;
        }
        if (d.fullScreen) d.window->enterFullScreen();
    }
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
    // The first control in tab order takes the focus.
    Control* first = nullptr;
    for (auto& c : d.controls) {
        if (c->tabIndex() < 0 || !takesFocus(*c) || !d.window->shown(nodeOf(*c))) continue;
        if (!first || c->tabIndex() < first->tabIndex()) first = c.get();
    }
    SetFocus(first ? nodeOf(*first).hwnd : hwnd);
}

void Form::centre() {
    Impl& d = *impl_;
    const HWND hwnd = d.window->hwnd();
    RECT frame;
    GetWindowRect(hwnd, &frame);
    const Point at = win32::centredInArea(win32::toRect(frame).size(), workArea(hwnd));
    SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Unload() {
    if (!isLoaded()) return;
    Int16 cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0 || !isLoaded()) return;

    Impl& d = *impl_;
    for (auto& t : d.timers) t->stop();
    d.window->detach();
    // Hidden and gone from the screen now; its objects go once the handler
    // that unloaded it has returned.
    ShowWindow(d.window->hwnd(), SW_HIDE);
    EnableWindow(d.window->hwnd(), FALSE);
    d.window->setPicture({});

    auto remains = std::make_shared<Remains>();
    remains->controls = std::move(d.controls);
    remains->timers = std::move(d.timers);
    remains->client = std::move(d.client);
    remains->window = std::move(d.window);
    remains->bigIcon = d.bigIcon;
    remains->smallIcon = d.smallIcon;

    // The next load starts from the design again.
    impl_ = std::make_unique<Impl>();
    if (Application* app = Application::instance()) {
        app->native().remains.push_back(std::move(remains));
        app->formUnloaded(this);
    }
}

void Form::setEnabled(bool enabled) {
    if (impl_->window) EnableWindow(impl_->window->hwnd(), enabled ? TRUE : FALSE);
}

bool Form::isEnabled() const {
    return impl_->window ? IsWindowEnabled(impl_->window->hwnd()) != FALSE : true;
}

void Form::setCaption(const Text& caption) {
    impl_->caption = caption;
    if (impl_->window) SetWindowTextW(impl_->window->hwnd(), win32::wide(caption));
}

Text Form::caption() const { return impl_->caption; }

void Form::setClientSize(int width, int height) {
    impl_->clientSize = Size{width, height};
    if (impl_->window && IsWindowVisible(impl_->window->hwnd())) {
        impl_->window->setClientSize(impl_->clientSize);
    }
}

void Form::setFrameStyle(FrameStyle style) { impl_->frameStyle = style; }

void Form::setBackColor(Color color) {
    impl_->backColor = color;
    if (impl_->window) impl_->window->setBackColor(color);
}

void Form::setPicture(const Picture& picture) {
    const auto kept = std::make_shared<const Picture>(picture);
    setPicture(
        PartialPicture{picture.size(), [kept](const Rect& rect) { return kept->copy(rect); }});
}

void Form::setPicture(const PartialPicture& picture) {
    impl_->picture = picture;
    if (impl_->window) impl_->window->setPicture(picture);
}

void Form::setOwner(Form* owner) { impl_->owner = owner; }

void Form::setIcon(const std::vector<Picture>& sizes) { impl_->icons = sizes; }

void Form::setFullScreenAllowed(bool allowed) { impl_->fullScreenAllowed = allowed; }

void Form::setAcceptsDroppedFiles(bool accepts) { impl_->acceptsDroppedFiles = accepts; }

void Form::setFullScreen(bool on) {
    Impl& d = *impl_;
    d.fullScreen = on;
    if (!d.window || !IsWindowVisible(d.window->hwnd())) return;
    if (on) {
        d.window->enterFullScreen();
    } else {
        d.window->leaveFullScreen();
    }
}

bool Form::isFullScreen() const {
    return impl_->window ? impl_->window->isFullScreen() : impl_->fullScreen;
}

Control* Form::controlAt(Point clientPoint) const {
    const Impl& d = loaded();
    const win32::Node* hit = d.window->hitTest(clientPoint, true);
    for (const auto& c : d.controls) {
        if (c->native() == hit) return c.get();
    }
    return nullptr;
}

Container& Form::client() { return *loaded().client; }

Timer& Form::addTimer(int intervalMs) {
    Impl& d = loaded();
    d.timers.push_back(std::make_unique<Timer>());
    Timer& timer = *d.timers.back();
    timer.setInterval(intervalMs);
    return timer;
}

void* Form::native() const { return loaded().window->hwnd(); }

Picture Form::grab() const { return loaded().window->grab(); }

Rect Form::frameGeometry() const {
    RECT r;
    GetWindowRect(loaded().window->hwnd(), &r);
    return win32::toRect(r);
}

Rect Form::clientGeometry() const {
    const Impl& d = loaded();
    RECT r;
    GetClientRect(d.window->hwnd(), &r);
    POINT topLeft{0, 0};
    ClientToScreen(d.window->hwnd(), &topLeft);
    return Rect(topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top);
}

void Form::adoptControl(std::unique_ptr<Control> control) {
    loaded().controls.push_back(std::move(control));
}

void Form::applyTabOrder() {
    if (!impl_->window) return;
    std::vector<Control*> order;
    for (auto& c : impl_->controls) {
        if (takesFocus(*c)) order.push_back(c.get());
    }
    // Controls without an index come last.
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) {
        const int ia = a->tabIndex() < 0 ? INT32_MAX : a->tabIndex();
        const int ib = b->tabIndex() < 0 ? INT32_MAX : b->tabIndex();
        return ia < ib;
    });
    // The dialog keys follow the order of the child windows.
    HWND previous = HWND_TOP;
    for (Control* c : order) {
        const HWND hwnd = nodeOf(*c).hwnd;
        SetWindowPos(hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = hwnd;
    }
}

}  // namespace tk
