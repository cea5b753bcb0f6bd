// A form's window on Win32: a top-level window that shows the pixels the
// toolkit's core paints and reports the user's input to it, with the
// system's EDIT and BUTTON as its text boxes and buttons.
#include <algorithm>
#include <optional>

#include "toolkit/backend.h"
#include "toolkit/form_core.h"
#include "toolkit/win32/gui.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <imm.h>
#include <shellapi.h>
#include <windowsx.h>

#include "toolkit/win32/keys.h"
#include "toolkit/win32/placement.h"

namespace tk::win32 {

namespace {

// Style bits that say what state a window is in, not how it is framed.
constexpr DWORD kStateStyles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
// On each text box and button: the object behind it, for the messages its form hears.
constexpr wchar_t kControlProperty[] = L"SkyjumpControl";
constexpr int kFirstCommandId = 100;
constexpr std::uint32_t kOpaque = 0xff000000u;
constexpr std::uint32_t kWhitePixel = 0xffffffffu;

// 32-bit top-down pixels of the given width and rows, as the GDI reads them.
BITMAPINFO pixelFormat(int width, int rows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

int shiftState(WPARAM wParam) {
    int shift = 0;
    if (wParam & MK_SHIFT) shift |= kShiftMask;
    if (wParam & MK_CONTROL) shift |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltMask;
    return shift;
}

Point pointOf(LPARAM lParam) { return Point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The work area of a window's monitor, less panels and taskbars.
Rect workArea(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    return toRect(info.rcWork);
}

// What Windows calls 100 %: the DPI at which a window's scale is 1.
constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// A function of user32 that older systems lack (the per-monitor DPI ones
// came with Windows 10 1607), looked up when called so that the program
// still starts there; null where it is missing.
template <class Pointer>
Pointer user32Function(const char* name) {
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Pointer>(reinterpret_cast<void*>(found));
}

// The DPI of the monitor the window is on, as the program's awareness lets
// it see it: 96 when the system scales the program's windows itself. Before
// Windows 10 1607, the system's DPI whatever the monitor.
UINT windowDpi(HWND hwnd) {
    using DpiOfWindow = UINT(WINAPI*)(HWND);
    if (const auto dpiOf = user32Function<DpiOfWindow>("GetDpiForWindow")) {
        if (const UINT dpi = dpiOf(hwnd)) return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : kDefaultDpi;
}

// A system metric (a frame's width, an icon's size) at the window's DPI:
// the plain call gives it at the DPI the program started with.
int systemMetric(int index, UINT dpi) {
    using MetricForDpi = int(WINAPI*)(int, UINT);
    if (const auto metric = user32Function<MetricForDpi>("GetSystemMetricsForDpi")) {
        return metric(index, dpi);
    }
    return GetSystemMetrics(index);
}

// The frame's size around a client of that size, with the caption and
// borders as wide as the window's DPI draws them.
Size framedSize(Size client, DWORD style, DWORD exStyle, UINT dpi) {
    RECT frame{0, 0, client.width, client.height};
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    if (const auto adjust = user32Function<AdjustForDpi>("AdjustWindowRectExForDpi")) {
        adjust(&frame, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    return Size{frame.right - frame.left, frame.bottom - frame.top};
}

// The program's icon resource at the size of two system metrics at that
// DPI; none in programs without it.
HICON resourceIcon(int widthMetric, int heightMetric, UINT dpi) {
    return HICON(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                            systemMetric(widthMetric, dpi), systemMetric(heightMetric, dpi),
                            LR_DEFAULTCOLOR));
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

Text windowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    return toText(text.data(), std::size_t(std::max(copied, 0)));
}

// Turns one style bit of a system control on or off; the frame is drawn anew.
void setStyleBit(HWND hwnd, int which, LONG_PTR bit, bool on) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd, which);
    SetWindowLongPtrW(hwnd, which, on ? (style | bit) : (style & ~bit));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The clipboard's text, or none when it holds no text or cannot be opened.
std::optional<Text> clipboardText(HWND owner) {
    if (!OpenClipboard(owner)) return std::nullopt;
    std::optional<Text> text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            text = Text(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Shift+Insert with no other modifier: the older paste key.
bool isShiftInsert(UINT message, WPARAM wParam) {
    return message == WM_KEYDOWN && wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 &&
           GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

// What text boxes and buttons share: a system control as a child of the
// form's window, placed and sized by the core in the window's pixels.
class ChildWindow {
  public:
    ChildWindow(HWND parent, int id, const wchar_t* className, DWORD style, const Text& text) {
        hwnd_ = CreateWindowExW(0, className, wide(text), WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0,
                                0, 0, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                                GetModuleHandleW(nullptr), nullptr);
        SetPropW(hwnd_, kControlProperty, HANDLE(this));
        // The loop lets the dialog manager handle Tab, Enter and Space here.
        SetPropW(parent, kDialogKeysProperty, HANDLE(1));
    }
    virtual ~ChildWindow() {
        RemovePropW(hwnd_, kControlProperty);
        DestroyWindow(hwnd_);
    }
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    // A BN_CLICKED from it.
    virtual void clicked() {}

  protected:
    void place(const Rect& r) {
        SetWindowPos(hwnd_, nullptr, r.left(), r.top(), r.width(), r.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void show(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
    void useFont(const Font& font, double pixelSize) {
        // The core places its controls again at every move: a font is made
        // only when the font or its size changes.
        if (font_.handle && font.face == face_.face && font.bold == face_.bold &&
            font.pointSize == face_.pointSize && pixelSize == pixelSize_) {
            return;
        }
        face_ = font;
        pixelSize_ = pixelSize;
        font_.reset(createFont(font, pixelSize));
        SendMessageW(hwnd_, WM_SETFONT, WPARAM(font_.handle), TRUE);
    }
    // Its pixels as it draws them itself, frame included.
    Picture print() const {
        RECT rc;
        GetWindowRect(hwnd_, &rc);
        const Size size = toRect(rc).size();
        Picture out(size.width, size.height, kWhitePixel);
        if (size.isEmpty()) return out;
        const BITMAPINFO info = pixelFormat(size.width, size.height);
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) return out;
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        std::fill_n(static_cast<std::uint32_t*>(bits), std::size_t(size.width) * size.height,
                    kWhitePixel);
        SendMessageW(hwnd_, WM_PRINT, WPARAM(dc),
                     PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        GdiFlush();
        const auto* in = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < size.height; ++y) {
            std::uint32_t* row = out.row(y);
            for (int x = 0; x < size.width; ++x)
                row[x] = in[std::size_t(y) * size.width + x] | kOpaque;
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return out;
    }

  private:
    HWND hwnd_ = nullptr;
    FontHandle font_;
    Font face_;
    double pixelSize_ = 0;
};

// The NativeControl part of a text box or button, on its child window.
template <class Interface>
class ChildControl : public Interface, public ChildWindow {
  public:
    using ChildWindow::ChildWindow;
    void setGeometry(const Rect& r) override { place(r); }
    void setVisible(bool visible) override { show(visible); }
    void setFont(const Font& font, double pixelSize) override { useFont(font, pixelSize); }
    void focus() override { SetFocus(hwnd()); }
    bool hasFocus() const override { return GetFocus() == hwnd(); }
    Picture grab() override { return print(); }
};

class EditBox final : public ChildControl<backend::NativeTextBox> {
  public:
    EditBox(HWND parent, int id)
        // Flat and centred; the system's edit keeps the input method working.
        : ChildControl(parent, id, L"EDIT", WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, Text()) {
        SetWindowSubclass(hwnd(), proc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    ~EditBox() override { RemoveWindowSubclass(hwnd(), proc, 0); }

    Text text() override {
        // A syllable the input method is still composing is part of the text the user sees.
        if (const HIMC context = ImmGetContext(hwnd())) {
            ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
            ImmReleaseContext(hwnd(), context);
        }
        return windowText(hwnd());
    }
    void setText(const Text& text) override { SetWindowTextW(hwnd(), wide(text)); }
    void setThinBorder(bool on) override { setStyleBit(hwnd(), GWL_STYLE, WS_BORDER, on); }
    void setSunkenEdge(bool on) override { setStyleBit(hwnd(), GWL_EXSTYLE, WS_EX_CLIENTEDGE, on); }
    void onPaste(std::function<bool(const Text&)> handler) override { paste_ = std::move(handler); }

  private:
    // The box's own window procedure in front of the system's: WM_PASTE is
    // what Ctrl+V and the box's menu send. Wine's edit control pastes
    // Shift+Insert by itself, without the message: the box sends it instead.
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        if (isShiftInsert(message, wParam)) {
            SendMessageW(hwnd, WM_PASTE, 0, 0);
            return 0;
        }
        if (message == WM_PASTE) {
            const auto& box = *reinterpret_cast<const EditBox*>(data);
            const bool readOnly = (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) != 0;
            if (box.paste_ && !readOnly) {
                if (const std::optional<Text> text = clipboardText(hwnd)) {
                    const auto handler = box.paste_;  // the handler may replace itself
                    if (handler(*text)) return 0;
                }
            }
        }
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }

    std::function<bool(const Text&)> paste_;
};

class PushButton final : public ChildControl<backend::NativeButton> {
  public:
    PushButton(HWND parent, int id, const Text& caption)
        : ChildControl(parent, id, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, caption) {}

    Text caption() const override { return windowText(hwnd()); }
    void setCaption(const Text& caption) override { SetWindowTextW(hwnd(), wide(caption)); }
    void onClick(std::function<void()> handler) override { click_ = std::move(handler); }
    void clicked() override {
        const auto handler = click_;  // the handler may unload the form
        if (handler) handler();
    }

  private:
    std::function<void()> click_;
};

class FormWindow final : public backend::Window {
  public:
    explicit FormWindow(backend::WindowEvents& events) : events_(events) {
        // Every form shows the program's icon until it is given its own.
        registerWindowClass(kFormClass, proc, CS_DBLCLKS,
                            LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource)));
        hwnd_ = CreateWindowExW(0, kFormClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), this);
    }

    ~FormWindow() override {
        // No message reaches this object while the window goes.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
        if (bigIcon_) DestroyIcon(bigIcon_);
        if (smallIcon_) DestroyIcon(smallIcon_);
    }

    void setFrame(const backend::Frame& frame) override {
        DWORD style = WS_CLIPCHILDREN;
        DWORD exStyle = 0;
        owner_ = nullptr;
        if (frame.style == FrameStyle::BorderOnly) {
            // A splash: one-pixel border, no title bar, out of the taskbar.
            style |= WS_POPUP | WS_BORDER;
            exStyle |= WS_EX_TOOLWINDOW;
        } else if (frame.owner) {
            // A dialog of its owner: a small caption with a close box, in
            // front of the owner, out of the taskbar.
            style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
            exStyle |= WS_EX_TOOLWINDOW;
            owner_ = static_cast<HWND>(frame.owner->handle());
        } else {
            // The program's window: a normal caption with the icon, the
            // title, minimise and close, at a fixed size (no maximise box, no
            // sizing border); in the taskbar and the window switcher.
            style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
            exStyle |= WS_EX_APPWINDOW;
        }
        SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(style));
        SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(exStyle));
        // A top-level window's "parent" is its owner.
        SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, LONG_PTR(owner_));
        const Size framed = framedSize(clientSize_, style, exStyle, dpi());
        SetWindowPos(hwnd_, nullptr, 0, 0, framed.width, framed.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    void setCaption(const Text& caption) override { SetWindowTextW(hwnd_, wide(caption)); }

    void setIcon(const std::vector<Picture>& sizes) override {
        if (sizes.empty()) return;
        HICON big = nullptr;
        HICON small = nullptr;
        // Kept for a monitor with another DPI, which wants other sizes.
        icons_ = sizes;
        const UINT dpi = this->dpi();
        // The program's icon resource has the sizes captions and the taskbar
        // are drawn at, each made for its size: it stands for the program's
        // pictures where the program has one.
        big = resourceIcon(SM_CXICON, SM_CYICON, dpi);
        small = big ? resourceIcon(SM_CXSMICON, SM_CYSMICON, dpi) : nullptr;
        if (!big) {
            const Picture* bigPicture = nearest(sizes, systemMetric(SM_CXICON, dpi));
            const Picture* smallPicture = nearest(sizes, systemMetric(SM_CXSMICON, dpi));
            big = bigPicture ? makeAlphaIcon(*bigPicture, true, {}) : nullptr;
            if (smallPicture && big) {
                small = HICON(CopyImage(makeAlphaIcon(*smallPicture, true, {}), IMAGE_ICON,
                                        systemMetric(SM_CXSMICON, dpi),
                                        systemMetric(SM_CYSMICON, dpi), LR_COPYDELETEORG));
            }
        }
        if (big) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, LPARAM(big));
        if (small) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, LPARAM(small));
        if (bigIcon_) DestroyIcon(bigIcon_);
        if (smallIcon_) DestroyIcon(smallIcon_);
        bigIcon_ = big;
        smallIcon_ = small;
    }

    void setAcceptsDroppedFiles(bool accepts) override {
        DragAcceptFiles(hwnd_, accepts ? TRUE : FALSE);
    }

    // The program's manifest makes it aware of each monitor's DPI: the
    // core draws at the monitor's scale, and nothing is stretched after it.
    double scale() const override { return double(dpi()) / kDefaultDpi; }

    void setClientSize(Size outputSize) override {
        clientSize_ = outputSize;
        // In full screen the size is kept for the framed window to come back to.
        if (fullScreen_) return;
        const Size framed = framedSize(clientSize_, style(), exStyle(), dpi());
        SetWindowPos(hwnd_, nullptr, 0, 0, framed.width, framed.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    Size outputSize() const override {
        RECT r;
        GetClientRect(hwnd_, &r);
        return toRect(r).size();
    }

    void centre() override {
        RECT frame;
        GetWindowRect(hwnd_, &frame);
        const Point at = centredInArea(toRect(frame).size(), workArea(owner_ ? owner_ : hwnd_));
        SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    bool fitsWorkArea() const override {
        const Size framed = framedSize(clientSize_, style(), exStyle(), dpi());
        const Rect area = workArea(hwnd_);
        return framed.width <= area.width() && framed.height <= area.height();
    }

    void show() override {
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
        UpdateWindow(hwnd_);
    }
    void hide() override { ShowWindow(hwnd_, SW_HIDE); }
    bool isVisible() const override { return IsWindowVisible(hwnd_) != FALSE; }
    void raise() override { SetForegroundWindow(hwnd_); }
    void setEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
    bool isEnabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }

    void setFullScreen(bool on) override {
        if (on) {
            enterFullScreen();
        } else {
            leaveFullScreen();
        }
    }

    void focus() override { SetFocus(hwnd_); }

    void present(const Picture& buffer, const Rect& part) override {
        const Rect r = part.intersected(buffer.rect());
        if (r.isEmpty()) return;
        // Inside a paint the paint's own device context, clipped to what it repaints.
        const HDC dc = paintDc_ ? paintDc_ : GetDC(hwnd_);
        // The rows handed over are exactly those shown, so the DIB's
        // orientation leaves no doubt about which row is which.
        const BITMAPINFO info = pixelFormat(buffer.width(), r.height());
        SetDIBitsToDevice(dc, r.left(), r.top(), DWORD(r.width()), DWORD(r.height()), r.left(), 0,
                          0, UINT(r.height()), buffer.row(r.top()), &info, DIB_RGB_COLORS);
        if (!paintDc_) ReleaseDC(hwnd_, dc);
    }

    void invalidate(const Rect& part) override {
        const RECT rc = toRECT(part);
        InvalidateRect(hwnd_, &rc, FALSE);
    }

    void repaintNow(const Rect& part) override {
        invalidate(part);
        UpdateWindow(hwnd_);
    }

    Rect frameGeometry() const override {
        RECT r;
        GetWindowRect(hwnd_, &r);
        return toRect(r);
    }

    Rect clientGeometry() const override {
        RECT r;
        GetClientRect(hwnd_, &r);
        POINT topLeft{0, 0};
        ClientToScreen(hwnd_, &topLeft);
        return Rect(topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top);
    }

    void* handle() const override { return hwnd_; }

    std::unique_ptr<backend::NativeTextBox> createTextBox() override {
        return std::make_unique<EditBox>(hwnd_, nextCommandId_++);
    }

    std::unique_ptr<backend::NativeButton> createButton(const Text& caption) override {
        return std::make_unique<PushButton>(hwnd_, nextCommandId_++, caption);
    }

    void setTabOrder(const std::vector<backend::NativeControl*>& order) override {
        // The dialog keys follow the order of the child windows.
        HWND previous = HWND_TOP;
        for (backend::NativeControl* control : order) {
            const auto* child = dynamic_cast<const ChildWindow*>(control);
            if (!child) continue;
            SetWindowPos(child->hwnd(), previous, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            previous = child->hwnd();
        }
    }

  private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        }
        auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (window && window->hwnd_) return window->handleMessage(message, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    DWORD style() const { return DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)); }
    UINT dpi() const { return windowDpi(hwnd_); }
    DWORD exStyle() const { return DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)); }

    // The form hears its window only while it shows: an unloaded form's
    // window is hidden at once and goes a little later, and the messages
    // still arriving then are nobody's.
    bool reporting() const { return IsWindowVisible(hwnd_) != FALSE; }

    void enterFullScreen() {
        if (fullScreen_) return;
        savedStyle_ = style();
        savedExStyle_ = exStyle();
        GetWindowRect(hwnd_, &savedRect_);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info);
        const Rect monitor = toRect(info.rcMonitor);
        fullScreen_ = true;
        const DWORD fullStyle =
            (savedStyle_ & ~DWORD(WS_CAPTION | WS_THICKFRAME | WS_BORDER)) | WS_POPUP;
        const DWORD fullExStyle =
            savedExStyle_ & ~DWORD(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
        SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(fullStyle));
        SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(fullExStyle));
        SetWindowPos(hwnd_, HWND_TOP, monitor.left(), monitor.top(), monitor.width(),
                     monitor.height(), SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        InvalidateRect(hwnd_, nullptr, FALSE);
    }

    void leaveFullScreen() {
        if (!fullScreen_) return;
        fullScreen_ = false;
        // The frame comes back from before full screen; whether the window
        // is shown, enabled or minimised stays as it is now. Full screen may
        // have begun before the first show, when the saved style lacked
        // WS_VISIBLE: writing that back would hide the window for good.
        const DWORD framedStyle = (savedStyle_ & ~kStateStyles) | (style() & kStateStyles);
        SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(framedStyle));
        SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(savedExStyle_));
        // The saved place, with the title bar inside the work area: a window
        // centred before its first show on a screen too small for it lay
        // above the screen's top.
        const Rect framed(Point{savedRect_.left, savedRect_.top},
                          framedSize(clientSize_, framedStyle, savedExStyle_, dpi()));
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info);
        const Point at = keptInArea(framed, toRect(info.rcWork));
        SetWindowPos(hwnd_, nullptr, at.x, at.y, framed.width(), framed.height(),
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }

    // The window went to a monitor with another DPI, or its monitor's scale
    // changed. Framed, it takes the place the system suggests, then the core
    // sizes it anew for the new scale and lays itself out again; full
    // screen, it keeps covering its monitor. The core's resize is only a
    // size: should it still tip the window to another monitor, a change
    // reported inside this one is left alone, so no loop of resizes begins.
    void onDpiChanged(const RECT& suggested) {
        if (dpiChanging_) return;
        dpiChanging_ = true;
        if (fullScreen_) {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info);
            const Rect monitor = toRect(info.rcMonitor);
            SetWindowPos(hwnd_, nullptr, monitor.left(), monitor.top(), monitor.width(),
                         monitor.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            const Rect r = toRect(suggested);
            SetWindowPos(hwnd_, nullptr, r.left(), r.top(), r.width(), r.height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        setIcon(icons_);
        if (reporting()) events_.geometryChanged();
        dpiChanging_ = false;
    }

    void onPaint() {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd_, &ps);
        // The core composes the part and presents it, into this paint.
        paintDc_ = dc;
        if (reporting()) events_.paint(toRect(ps.rcPaint));
        paintDc_ = nullptr;
        EndPaint(hwnd_, &ps);
    }

    void onMouseDown(int button, WPARAM wParam, LPARAM lParam) {
        // The release comes here even off the window, to end a label's click.
        if (button == kLeftButton) SetCapture(hwnd_);
        if (reporting()) events_.mouseDown(button, pointOf(lParam), shiftState(wParam));
    }

    void onMouseUp(int button, LPARAM lParam) {
        if (button == kLeftButton && GetCapture() == hwnd_) ReleaseCapture();
        if (reporting()) events_.mouseUp(button, pointOf(lParam));
    }

    void onSetCursor() {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd_, &p);
        const Cursor cursor = reporting() ? events_.cursorAt(Point{p.x, p.y}) : Cursor();
        const Cursor::Native* native = cursor.native();
        SetCursor(native && native->handle ? native->handle : LoadCursorW(nullptr, IDC_ARROW));
    }

    void onDropFiles(HDROP drop) {
        std::vector<std::filesystem::path> files;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            const UINT length = DragQueryFileW(drop, i, name.data(), UINT(name.size()));
            name.resize(length);
            if (!name.empty()) files.emplace_back(name);
        }
        DragFinish(drop);
        if (reporting()) events_.filesDropped(files);
    }

    // Returns whether the activation was dealt with.
    bool onActivate(WPARAM wParam) {
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            return false;
        }
        if (!IsWindowEnabled(hwnd_)) {
            // Activating a disabled owner brings its owned window forward.
            PostMessageW(hwnd_, kActivatePopupMessage, 0, 0);
            return true;
        }
        if (lastFocus_ && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_)) {
            SetFocus(lastFocus_);
            return true;
        }
        return false;
    }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_PAINT:
                onPaint();
                return 0;
            case WM_ERASEBKGND:
                return 1;  // the paint covers every pixel
            case WM_DPICHANGED:
                onDpiChanged(*reinterpret_cast<const RECT*>(lParam));
                return 0;
            case WM_CLOSE:
                // The form decides: the close box unloads it, a border-only window stays.
                if (reporting()) events_.closeRequested();
                return 0;
            case WM_SETCURSOR:
                if (HWND(wParam) != hwnd_ || LOWORD(lParam) != HTCLIENT) break;
                onSetCursor();
                return TRUE;
            case WM_LBUTTONDOWN:
                onMouseDown(kLeftButton, wParam, lParam);
                return 0;
            case WM_RBUTTONDOWN:
                onMouseDown(kRightButton, wParam, lParam);
                return 0;
            case WM_MBUTTONDOWN:
                onMouseDown(kMiddleButton, wParam, lParam);
                return 0;
            case WM_LBUTTONUP:
                onMouseUp(kLeftButton, lParam);
                return 0;
            case WM_RBUTTONUP:
                onMouseUp(kRightButton, lParam);
                return 0;
            case WM_MBUTTONUP:
                onMouseUp(kMiddleButton, lParam);
                return 0;
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                if (reporting()) events_.mouseDoubleClick();
                return 0;
            case WM_KEYDOWN: {
                const bool ctrlOnly = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 &&
                                      GetKeyState(VK_SHIFT) >= 0;
                if (reporting()) events_.keyDown(keyFromVirtualKey(wParam, ctrlOnly));
                return 0;
            }
            case WM_SYSKEYDOWN:
                // F11 with Alt held still toggles full screen; the other
                // system keys keep their meaning (Alt+F4, the menu keys).
                if (wParam != VK_F11) break;
                if (reporting()) events_.keyDown(Key::F11);
                return 0;
            case WM_DROPFILES:
                onDropFiles(HDROP(wParam));
                return 0;
            case WM_NCLBUTTONDBLCLK:
                if (wParam != HTCAPTION) break;
                if (reporting()) events_.titleDoubleClicked();
                return 0;
            case WM_ACTIVATE:
                if (onActivate(wParam)) return 0;
                break;
            case kActivatePopupMessage: {
                const HWND popup = GetLastActivePopup(hwnd_);
                if (popup != hwnd_ && IsWindowVisible(popup) && IsWindowEnabled(popup)) {
                    SetForegroundWindow(popup);
                    SetActiveWindow(popup);
                }
                return 0;
            }
            case WM_COMMAND:
                if (lParam && HIWORD(wParam) == BN_CLICKED && reporting()) {
                    if (auto* child =
                            static_cast<ChildWindow*>(GetPropW(HWND(lParam), kControlProperty))) {
                        child->clicked();
                    }
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }

    backend::WindowEvents& events_;
    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    Size clientSize_;
    HDC paintDc_ = nullptr;  // while a paint is under way
    HWND lastFocus_ = nullptr;
    int nextCommandId_ = kFirstCommandId;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::vector<Picture> icons_;
    bool dpiChanging_ = false;  // inside onDpiChanged

    bool fullScreen_ = false;
    DWORD savedStyle_ = 0;
    DWORD savedExStyle_ = 0;
    RECT savedRect_{};
};

}  // namespace

void registerWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HICON icon) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, name, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

HICON makeAlphaIcon(const Picture& picture, bool isIcon, Point hotSpot) {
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
    info.fIcon = isIcon ? TRUE : FALSE;
    info.xHotspot = DWORD(hotSpot.x);
    info.yHotspot = DWORD(hotSpot.y);
    info.hbmColor = colour;
    info.hbmMask = mask;
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

}  // namespace tk::win32

namespace tk::backend {

std::unique_ptr<Window> createWindow(WindowEvents& events) {
    return std::make_unique<win32::FormWindow>(events);
}

void releaseLater(std::shared_ptr<void> remains) {
    // Without a program loop nothing would run the remains' handlers any more.
    if (Application* app = Application::instance()) {
        app->native().remains.push_back(std::move(remains));
    }
}

void reportHandlerError(const char* what) {
    OutputDebugStringA("Skyjump: unhandled error in an event handler: ");
    OutputDebugStringA(what);
}

}  // namespace tk::backend
