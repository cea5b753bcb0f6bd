/*
 * Draws and runs a top-level form on Win32. The form's pixels are composed into an off-screen
 * 32-bit top-down DIB section and then copied to the screen, or stretched into a letterboxed
 * picture in full screen. Nodes are owned by nodes_, and each node's parent Area lists it in one
 * of two stacking orders, drawn or windowed; painting recurses through these areas back to front
 * and hit testing walks them front to back. formProc finds the object through GWLP_USERDATA, set
 * at WM_NCCREATE, and handle() dispatches paint, mouse, key, drop, activation and command
 * messages. Full screen saves the frame style and place, and restores them on leaving.
 */
#include <algorithm>
#include <cstring>
#include <exception>

#include "toolkit/win32/gui.h"
// After windows.h, which it needs.
#include <shellapi.h>
#include <windowsx.h>
#include "toolkit/win32/keys.h"
#include "toolkit/win32/placement.h"
#include "toolkit/win32/scaling.h"

namespace tk::win32 {

namespace {

// Classic 3D edge colours.
constexpr Color kShadow{128, 128, 128};
constexpr Color kDarkShadow{64, 64, 64};
constexpr Color kHighlight{255, 255, 255};
constexpr Color kLight{212, 208, 200};
constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};

// A form's picture is made in bands of rows: a part and its decoding
// buffers stay small, so a whole-window repaint does not raise the peak memory.
constexpr int kBandRows = 192;
// Laying out a caption of millions of characters (a damaged stage file)
// would stall the game for seconds; no label shows more than this.
constexpr int kMostCharsShown = 65536;
// A rounded rectangle's corner radius is this fraction of its shorter side.
constexpr int kCornerDivisor = 6;
// Point size of the font a label gets when it has none of its own when it is first painted.
constexpr double kDefaultPoints = 9.0;
// Style bits that say what state a window is in, not how it is framed.
constexpr DWORD kStateStyles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;

LRESULT CALLBACK formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE comes during CreateWindowExW, before it returns, so the `this` passed as the
    // creation parameter is stored here for every later message.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Until the object reports a handle, and after the destructor clears the user data, messages
    // go to the default procedure instead of handle().
    if (window && window->hwnd()) return window->handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// 32-bit top-down pixels of the given width and rows, as the GDI reads them.
BITMAPINFO pixelFormat(int width, int rows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height selects top-down rows, so row 0 of the bits is the top row. grab() and
    // drawPicturePart depend on this when they index rows from the top.
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Copies the part of picture inside part (picture pixels) to the DC at at.
// The rows handed over are exactly those shown, so the DIB's orientation
// leaves no doubt about which row is which.
void drawPicturePart(HDC dc, const Picture& picture, const Rect& part, Point at) {
    // The DIB passed is only the band of rows from r.top(), r.height() high and the full picture
    // width. So the source y is 0 and the source x is r.left(). For example, part (10,20) 30x5 in
    // a 100-wide picture gives a 100x-5 header, bits from row 20, drawn at at+(10,20). The rows
    // must lie one after another, width pixels each.
    const Rect r = part.intersected(picture.rect());
    if (r.isEmpty()) return;
    const BITMAPINFO info = pixelFormat(picture.width(), r.height());
    SetDIBitsToDevice(dc, at.x + r.left(), at.y + r.top(), DWORD(r.width()), DWORD(r.height()),
                      r.left(), 0, 0, UINT(r.height()), picture.row(r.top()), &info,
                      DIB_RGB_COLORS);
}

// Uses the stock DC brush with its colour set per call, so no GDI brush is created or has to be
// deleted.
void fill(HDC dc, const Rect& r, Color color) {
    SetDCBrushColor(dc, toColorRef(color));
    const RECT rc = toRECT(r);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The outline of r, one pixel wide, top and left in one colour, bottom and right in another.
void edge(HDC dc, const Rect& r, Color topLeft, Color bottomRight) {
    // right() and bottom() are the last column and row inside r. For r at (0,0) sized 4x3, the
    // lines lie on row 0, column 0, row 2 and column 3.
    fill(dc, Rect(r.left(), r.top(), r.width(), 1), topLeft);
    fill(dc, Rect(r.left(), r.top(), 1, r.height()), topLeft);
    fill(dc, Rect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    fill(dc, Rect(r.right(), r.top(), 1, r.height()), bottomRight);
}

// Shift and Ctrl come from the mouse message's flags, but these flags carry no Alt bit, so Alt is
// read from the keyboard state at the time the message is handled.
int shiftState(WPARAM wParam) {
    int shift = 0;
    if (wParam & MK_SHIFT) shift |= kShiftMask;
    if (wParam & MK_CONTROL) shift |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltMask;
    return shift;
}

// A picture box's children sit inside its border; every other owner's children are placed relative
// to its full rectangle.
Rect innerOf(const Node& node) {
    return node.kind == Kind::PictureBox ? node.innerRect() : node.rect;
}

}  // namespace

// Keeps std::exception from unwinding through the window procedure: it is caught and written to
// the debugger output. An empty handler does nothing, and exceptions of other types are not caught
// here.
void runHandler(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        OutputDebugStringA("Skyjump: unhandled error in an event handler: ");
        OutputDebugStringA(e.what());
    }
}

// Registration happens once per module. Later forms find the class already there and reuse it, so
// the procedure, style and icon given the first time apply to all. A failed registration is not
// reported here.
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

// A node that owns a system child window destroys it with itself.
Node::~Node() {
    if (hwnd) DestroyWindow(hwnd);
}

// --- FormWindow ---

FormWindow::FormWindow(FormEvents events, Size clientSize)
    : events_(std::move(events)), clientSize_(clientSize) {
    // Every form shows the program's icon until it is given its own.
    registerWindowClass(kFormClass, formProc, CS_DBLCLKS,
                        LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource)));
    // this goes in as the creation parameter for formProc. With WS_POPUP and no frame, the
    // window's size at first equals the client size.
    hwnd_ = CreateWindowExW(0, kFormClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, clientSize.width,
                            clientSize.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    createBackBuffer();
}

// The order matters. The user data is cleared first, then the nodes and their child windows go,
// then the form. The original bitmap is selected back before the DC is deleted, because a bitmap
// still selected into a DC cannot be deleted.
FormWindow::~FormWindow() {
    // No message reaches this object while the window and its children go.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    nodes_.clear();
    DestroyWindow(hwnd_);
    if (bufferDc_) {
        SelectObject(bufferDc_, oldBitmap_);
        DeleteDC(bufferDc_);
    }
    if (buffer_) DeleteObject(buffer_);
}

// Releases any previous buffer in the same order as the destructor, then makes a new one of
// clientSize_. An empty size leaves bufferDc_ and bufferBits_ null, which compose() and onPaint()
// check. At 32 bits per pixel the rows need no padding, so row y starts at bufferBits_ + y *
// width, as grab() reads it.
void FormWindow::createBackBuffer() {
    if (bufferDc_) {
        SelectObject(bufferDc_, oldBitmap_);
        DeleteDC(bufferDc_);
        bufferDc_ = nullptr;
    }
    if (buffer_) DeleteObject(buffer_);
    buffer_ = nullptr;
    bufferBits_ = nullptr;
    if (clientSize_.isEmpty()) return;
    const BITMAPINFO info = pixelFormat(clientSize_.width, clientSize_.height);
    void* bits = nullptr;
    buffer_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bufferBits_ = static_cast<std::uint32_t*>(bits);
    bufferDc_ = CreateCompatibleDC(nullptr);
    oldBitmap_ = SelectObject(bufferDc_, buffer_);
}

// The buffer is remade first so the next paint composes at the new size. In full screen the window
// keeps the monitor's size and only the letterbox is recomputed. Otherwise the outer size is
// derived from the new client size and the current styles, with no menu.
void FormWindow::setClientSize(Size size) {
    clientSize_ = size;
    createBackBuffer();
    const DWORD style = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    if (fullScreen_) {
        RECT monitor;
        GetWindowRect(hwnd_, &monitor);
        letterbox_ = Letterbox(clientSize_, toRect(monitor).size());
    } else {
        RECT frame{0, 0, size.width, size.height};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// SWP_FRAMECHANGED makes the system recompute the non-client area for the new styles. The outer
// size is recomputed so the client area stays clientSize_.
void FormWindow::applyFrame(DWORD style, DWORD exStyle, HWND owner) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(style));
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(exStyle));
    // A top-level window's "parent" is its owner.
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, LONG_PTR(owner));
    RECT frame{0, 0, clientSize_.width, clientSize_.height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The node must already have its parent area set, because it is dereferenced here. nodes_ takes
// ownership, and the area lists keep only raw pointers, which stay valid while nodes_ holds the
// node. Appending puts the node in front of its siblings of the same list.
Node& FormWindow::add(std::unique_ptr<Node> node) {
    Node& ref = *node;
    nodes_.push_back(std::move(node));
    Area& area = *ref.parent;
    (ref.isDrawn() ? area.drawn : area.windowed).push_back(&ref);
    if (ref.hwnd) {
        // Set on the form the first time a node with a system child window is added; later adds
        // set it again to the same value.
        SetPropW(hwnd_, kDialogKeysProperty, HANDLE(1));
        placeChildWindow(ref);
    }
    invalidateNode(ref);
    return ref;
}

// The lists are painted from first to last and hit tested from last to first, so the end of a list
// is the front and the start is the back.
void FormWindow::restack(Node& node, bool front) {
    std::vector<Node*>& list = node.isDrawn() ? node.parent->drawn : node.parent->windowed;
    list.erase(std::remove(list.begin(), list.end(), &node), list.end());
    if (front) {
        list.push_back(&node);
    } else {
        list.insert(list.begin(), &node);
    }
    invalidateNode(node);
}

// Only the whole client area is invalidated; nothing is repainted until the next WM_PAINT.
void FormWindow::setBackColor(Color color) {
    backColor_ = color;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void FormWindow::setPicture(PartialPicture picture) {
    picture_ = std::move(picture);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// Adds up the inner top-left corners of each owner up to the root area, whose origin is (0,0). For
// example, a box at (10,20) whose inner rect starts at (12,22) puts its area's origin at (12,22).
// A box nested inside it adds its own inner corner to that.
Point FormWindow::origin(const Area& area) const {
    if (!area.owner) return {0, 0};
    const Node& owner = *area.owner;
    const Point outer = origin(*owner.parent);
    const Rect inner = innerOf(owner);
    return {outer.x + inner.left(), outer.y + inner.top()};
}

// Node rectangles are relative to their area; this gives the rectangle in form coordinates.
Rect FormWindow::clientRect(const Node& node) const {
    const Point at = origin(*node.parent);
    return node.rect.translated(at.x, at.y);
}

// A node counts as shown only if it and every owner above it are visible.
bool FormWindow::shown(const Node& node) const {
    for (const Node* n = &node; n; n = n->parent->owner) {
        if (!n->visible) return false;
    }
    return true;
}

// Clips the node's form rectangle by the inner rectangle of each enclosing owner and then by the
// form. A child partly outside its picture box yields only the part inside the border.
Rect FormWindow::visibleRect(const Node& node) const {
    Rect r = clientRect(node);
    for (const Area* area = node.parent; area->owner; area = area->owner->parent) {
        const Node& owner = *area->owner;
        const Point at = origin(*owner.parent);
        r = r.intersected(innerOf(owner).translated(at.x, at.y));
    }
    return r.intersected(Rect(Point{0, 0}, clientSize_));
}

// Form coordinates are window coordinates except in full screen, where the letterbox maps them
// onto the monitor-sized window.
Rect FormWindow::screenRectFor(const Rect& r) const {
    return fullScreen_ ? letterbox_.toScreen(r) : r;
}

void FormWindow::invalidate(const Rect& r) {
    // Clipping to the form first keeps regions outside the form from mapping into the letterbox
    // bands.
    const Rect s = screenRectFor(r.intersected(Rect(Point{0, 0}, clientSize_)));
    if (s.isEmpty()) return;
    const RECT rc = toRECT(s);
    InvalidateRect(hwnd_, &rc, FALSE);
}

// UpdateWindow sends WM_PAINT at once, rather than waiting for the queue, if anything is invalid.
void FormWindow::repaintNow(const Rect& r) {
    invalidate(r);
    UpdateWindow(hwnd_);
}

void FormWindow::invalidateNode(const Node& node) { invalidate(visibleRect(node)); }

// In full screen the child windows are hidden, since they are placed at form coordinates while the
// screen shows the letterboxed picture.
void FormWindow::placeChildWindow(Node& node) {
    if (!node.hwnd) return;
    const Rect r = clientRect(node);
    SetWindowPos(node.hwnd, nullptr, r.left(), r.top(), r.width(), r.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(node.hwnd, shown(node) && !fullScreen_ ? SW_SHOWNA : SW_HIDE);
}

// --- Painting ---

void FormWindow::compose(const Rect& r) {
    // Redraws only clip in the back buffer. The saved DC state keeps the clip region from
    // outliving this call.
    const Rect clip = r.intersected(Rect(Point{0, 0}, clientSize_));
    if (clip.isEmpty() || !bufferDc_) return;
    const int saved = SaveDC(bufferDc_);
    IntersectClipRect(bufferDc_, clip.left(), clip.top(), clip.left() + clip.width(),
                      clip.top() + clip.height());
    paintArea(bufferDc_, client_, Point{0, 0}, clip);
    RestoreDC(bufferDc_, saved);
    // Flushes batched GDI drawing, so grab() can read bufferBits_ directly afterwards.
    GdiFlush();
}

// An area's own pixels and its drawn controls where no window kind lies in
// front of them; then each window kind, back to front, where none of those
// in front of it lies.
void FormWindow::paintArea(HDC dc, const Area& area, Point at, const Rect& clip) {
    // The first pass clips to clip minus every visible windowed node that is not a system child
    // window. It paints the area's own pixels and the drawn nodes that meet the remaining clip
    // box, so drawn nodes always lie behind windowed siblings. The second pass paints each such
    // windowed node clipped to itself minus those after it in the list. With frames A then B
    // overlapping, A loses the overlap and B paints it. System child windows are never excluded,
    // since they paint themselves.
    auto clipTo = [&](const Rect& r) {
        IntersectClipRect(dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    };
    auto exclude = [&](const Node& n) {
        const Rect r = n.rect.translated(at.x, at.y);
        ExcludeClipRect(dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    };
    auto drawnOver = [](const Node* n) { return n->visible && !n->isChildWindow(); };

    int saved = SaveDC(dc);
    clipTo(clip);
    for (const Node* n : area.windowed) {
        if (drawnOver(n)) exclude(*n);
    }
    RECT box;
    // GetClipBox gives the bounding box of what is left; if nothing is left, the whole pass is
    // skipped.
    if (GetClipBox(dc, &box) != NULLREGION) {
        const Rect b = toRect(box);
        paintOwnPixels(dc, area, at, b);
        for (const Node* n : area.drawn) {
            if (n->visible && n->rect.translated(at.x, at.y).intersects(b)) paintDrawn(dc, *n, at);
        }
    }
    RestoreDC(dc, saved);

    for (std::size_t i = 0; i < area.windowed.size(); ++i) {
        const Node* node = area.windowed[i];
        if (!drawnOver(node)) continue;
        const Rect r = node->rect.translated(at.x, at.y).intersected(clip);
        if (r.isEmpty()) continue;
        saved = SaveDC(dc);
        clipTo(r);
        for (std::size_t j = i + 1; j < area.windowed.size(); ++j) {
            if (drawnOver(area.windowed[j])) exclude(*area.windowed[j]);
        }
        if (GetClipBox(dc, &box) != NULLREGION) paintWindowed(dc, *node, at, toRect(box));
        RestoreDC(dc, saved);
    }
}

void FormWindow::paintOwnPixels(HDC dc, const Area& area, Point at, const Rect& clip) {
    // The root area has no owner, so its own pixels are the form's back colour and picture.
    if (!area.owner) return paintFormBackground(dc, clip);
    Node& owner = *area.owner;
    if (owner.kind == Kind::PictureBox) {
        // The picture is made once, lazily, when first painted, and kept in surface; it is made
        // again only if the surface is null.
        if (owner.makePicture && owner.surface.isNull()) {
            try {
                owner.surface = Surface(owner.makePicture());
            } catch (const std::exception&) {
                // A picture that cannot be made leaves the box white.
            }
        }
        const Picture& picture = owner.surface.picture();
        // clip is in form coordinates; subtracting at brings it into the box's area coordinates so
        // it can be cut to the picture.
        const Rect part = clip.translated(-at.x, -at.y).intersected(picture.rect());
        drawPicturePart(dc, picture, part, at);
        // Outside the picture (a surface shrunk by the program) stays white.
        if (part != clip.translated(-at.x, -at.y)) {
            const int saved = SaveDC(dc);
            if (!part.isEmpty()) {
                const Rect p = part.translated(at.x, at.y);
                ExcludeClipRect(dc, p.left(), p.top(), p.left() + p.width(), p.top() + p.height());
            }
            fill(dc, clip, kWhite);
            RestoreDC(dc, saved);
        }
    } else if (owner.kind == Kind::GroupFrame) {
        // Here at is the frame's outer top-left, as paintWindowed passes it, so r covers the whole
        // frame.
        const Rect r(at, owner.rect.size());
        fill(dc, r, owner.backColor);
        if (owner.frameBorder == FrameBorder::Flat) {
            edge(dc, r, kShadow, kShadow);
        } else {
            // Etched: a shadow line with a highlight line just inside it.
            edge(dc, r.adjusted(0, 0, -1, -1), kShadow, kShadow);
            edge(dc, r.adjusted(1, 1, 0, 0), kHighlight, kHighlight);
        }
    }
}

// The back colour is filled first so any pixels the picture does not cover show it. The picture is
// then asked for bands of at most kBandRows rows. For rows 0 to 499, the bands are 0-191, 192-383
// and 384-499, the last 116 rows high. A band that returns a null picture leaves the back colour.
void FormWindow::paintFormBackground(HDC dc, const Rect& clip) {
    fill(dc, clip, backColor_);
    if (!picture_.part) return;
    const Rect need = clip.intersected(Rect(Point{0, 0}, picture_.size));
    for (int top = need.top(); top <= need.bottom(); top += kBandRows) {
        const Rect band(need.left(), top, need.width(),
                        std::min(kBandRows, need.bottom() + 1 - top));
        const Picture part = picture_.part(band);
        if (!part.isNull()) drawPicturePart(dc, part, part.rect(), band.topLeft());
    }
}

// Windowed painted kinds draw their border here and then their area. A picture box gets one black
// ring when Flat, or two rings (shadow over highlight, then dark shadow over light) when Sunken.
// Its area is clipped to the inner rectangle so children cannot paint over the border. A group
// frame's own pixels come from paintOwnPixels through paintArea.
void FormWindow::paintWindowed(HDC dc, const Node& node, Point at, const Rect& clip) {
    const Rect outer = node.rect.translated(at.x, at.y);
    if (node.kind == Kind::PictureBox) {
        if (node.boxBorder == Border::Flat) {
            edge(dc, outer, kBlack, kBlack);
        } else if (node.boxBorder == Border::Sunken) {
            edge(dc, outer, kShadow, kHighlight);
            edge(dc, outer.adjusted(1, 1, -1, -1), kDarkShadow, kLight);
        }
        const Rect inner = node.innerRect().translated(at.x, at.y);
        const Rect c = clip.intersected(inner);
        if (c.isEmpty()) return;
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, c.left(), c.top(), c.left() + c.width(), c.top() + c.height());
        paintArea(dc, node.area, inner.topLeft(), c);
        RestoreDC(dc, saved);
    } else if (node.kind == Kind::GroupFrame) {
        paintArea(dc, node.area, outer.topLeft(), clip.intersected(outer));
    }
}

// Draws the kinds that have no window of their own, at the node's rectangle in DC coordinates;
// other kinds draw nothing.
void FormWindow::paintDrawn(HDC dc, const Node& node, Point at) {
    const Rect r = node.rect.translated(at.x, at.y);
    switch (node.kind) {
        case Kind::Label: {
            if (node.caption.empty()) return;
            // The font is made on first paint and cached in the node, so the const node is written
            // through a cast.
            Node& label = const_cast<Node&>(node);
            if (!label.font.handle) label.font.reset(createFont(Font{kEditorFace, kDefaultPoints}));
            const HGDIOBJ oldFont = SelectObject(dc, label.font.handle);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, toColorRef(node.foreColor));
            RECT rc = toRECT(r);
            // At most kMostCharsShown characters go to DrawTextW. DT_NOPREFIX shows '&' as
            // written, and DT_WORDBREAK wraps within the label's rectangle.
            const int length = int(std::min<std::size_t>(node.caption.size(), kMostCharsShown));
            const UINT format = DT_TOP | DT_WORDBREAK | DT_NOPREFIX |
                                (node.align == TextAlign::Left ? DT_LEFT : DT_CENTER);
            DrawTextW(dc, wide(node.caption), length, &rc, format);
            SelectObject(dc, oldFont);
            return;
        }
        case Kind::Shape: {
            // The border as an outer rounded rectangle, the fill as an inner
            // one: the system's stock pen and brush, no objects made.
            const int radius = std::min(r.width(), r.height()) / kCornerDivisor;
            const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
            const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
            // Without a pen the shape's right and bottom edges are one pixel short.
            auto round = [&](const Rect& s, int rad, Color color) {
                if (s.isEmpty()) return;
                SetDCBrushColor(dc, toColorRef(color));
                RoundRect(dc, s.left(), s.top(), s.left() + s.width() + 1, s.top() + s.height() + 1,
                          2 * rad, 2 * rad);
            };
            // A negative border width counts as none; then only the fill is drawn, over the whole
            // rectangle.
            const int bw = std::max(0, node.borderWidth);
            if (bw > 0) round(r, radius, node.borderColor);
            round(r.adjusted(bw, bw, -bw, -bw), std::max(0, radius - bw), node.fillColor);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            return;
        }
        case Kind::Line: {
            const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
            SetDCPenColor(dc, toColorRef(node.lineColor));
            // from and to are relative to the node's top-left corner.
            MoveToEx(dc, r.left() + node.from.x, r.top() + node.from.y, nullptr);
            LineTo(dc, r.left() + node.to.x, r.top() + node.to.y);
            // The system leaves out the last pixel; the line includes it.
            SetPixelV(dc, r.left() + node.to.x, r.top() + node.to.y, toColorRef(node.lineColor));
            SelectObject(dc, oldPen);
            return;
        }
        default:
            return;
    }
}

// In a window, the dirty part is composed and copied one to one. In full screen, the dirty part is
// in monitor coordinates. The bands outside the letterbox picture are filled black, and the form
// area behind the dirty part of the picture is composed. It is then stretched into place, clipped
// to the dirty part, because the mapped target can reach past it.
void FormWindow::onPaint() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd_, &ps);
    const Rect dirty = toRect(ps.rcPaint);
    if (!fullScreen_) {
        const Rect r = dirty.intersected(Rect(Point{0, 0}, clientSize_));
        compose(r);
        if (!r.isEmpty() && bufferDc_) {
            BitBlt(dc, r.left(), r.top(), r.width(), r.height(), bufferDc_, r.left(), r.top(),
                   SRCCOPY);
        }
    } else {
        const Rect picture = letterbox_.picture();
        // Black bands around the picture.
        int saved = SaveDC(dc);
        ExcludeClipRect(dc, picture.left(), picture.top(), picture.left() + picture.width(),
                        picture.top() + picture.height());
        fill(dc, dirty, kBlack);
        RestoreDC(dc, saved);
        const Rect shown = dirty.intersected(picture);
        const Rect source = clientRectFor(letterbox_, shown);
        if (!source.isEmpty() && bufferDc_) {
            compose(source);
            const Rect target = screenRectOf(letterbox_, source);
            saved = SaveDC(dc);
            IntersectClipRect(dc, shown.left(), shown.top(), shown.left() + shown.width(),
                              shown.top() + shown.height());
            // HALFTONE smooths a scaled picture; COLORONCOLOR copies exact pixels when the scale
            // is one to one. The brush origin has to be set after choosing HALFTONE.
            SetStretchBltMode(dc, letterbox_.unscaled() ? COLORONCOLOR : HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, target.left(), target.top(), target.width(), target.height(), bufferDc_,
                       source.left(), source.top(), source.width(), source.height(), SRCCOPY);
            RestoreDC(dc, saved);
        }
    }
    EndPaint(hwnd_, &ps);
}

// Renders the whole form into the back buffer and returns a copy. Each shown system child window
// prints itself into the buffer at its form position; the viewport origin is shifted to that
// position and then restored. GDI leaves the top byte of each pixel unset, so it is forced to
// opaque in the copy.
Picture FormWindow::grab() {
    compose(Rect(Point{0, 0}, clientSize_));
    // The system's controls draw themselves into the buffer where they lie.
    for (const auto& node : nodes_) {
        if (!node->hwnd || !shown(*node)) continue;
        const Rect r = clientRect(*node);
        POINT old;
        SetViewportOrgEx(bufferDc_, r.left(), r.top(), &old);
        SendMessageW(node->hwnd, WM_PRINT, WPARAM(bufferDc_),
                     PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        SetViewportOrgEx(bufferDc_, old.x, old.y, nullptr);
    }
    GdiFlush();
    Picture out(clientSize_.width, clientSize_.height);
    if (!bufferBits_) return out;
    for (int y = 0; y < clientSize_.height; ++y) {
        const std::uint32_t* in = bufferBits_ + std::size_t(y) * clientSize_.width;
        std::uint32_t* row = out.row(y);
        for (int x = 0; x < clientSize_.width; ++x) row[x] = in[x] | 0xff000000u;
    }
    return out;
}

// --- Input ---

std::optional<Point> FormWindow::toClient(POINT p) const {
    // In full screen the letterbox decides the mapping. In a window, a point outside the form
    // gives no point, so presses there are ignored.
    if (fullScreen_) return letterbox_.toClient(Point{p.x, p.y});
    const Point c{p.x, p.y};
    if (!Rect(Point{0, 0}, clientSize_).contains(c)) return std::nullopt;
    return c;
}

Node* FormWindow::hitTest(Point p, bool childWindows) {
    return hitTestArea(client_, Point{0, 0}, p, childWindows);
}

// Window kinds first, front to back, then labels; shapes and lines take no clicks.
Node* FormWindow::hitTestArea(const Area& area, Point at, Point p, bool childWindows) {
    // The front-most windowed node under p wins. If p is inside its inner area, a hit among its
    // children is preferred; a hit on a border or on empty inner space returns the container
    // itself. Only labels among drawn nodes take clicks, and they are checked after windowed
    // nodes, matching the painting order.
    for (auto it = area.windowed.rbegin(); it != area.windowed.rend(); ++it) {
        Node* node = *it;
        if (!node->visible || (node->isChildWindow() && !childWindows)) continue;
        if (!node->rect.translated(at.x, at.y).contains(p)) continue;
        const Rect inner = innerOf(*node).translated(at.x, at.y);
        if (inner.contains(p)) {
            if (Node* hit = hitTestArea(node->area, inner.topLeft(), p, childWindows)) return hit;
        }
        return node;
    }
    for (auto it = area.drawn.rbegin(); it != area.drawn.rend(); ++it) {
        Node* node = *it;
        if (node->visible && node->kind == Kind::Label &&
            node->rect.translated(at.x, at.y).contains(p)) {
            return node;
        }
    }
    return nullptr;
}

void FormWindow::onMouseDown(int button, WPARAM wParam, LPARAM lParam) {
    // Button-down messages carry window-relative coordinates, which toClient maps to form
    // coordinates.
    const auto p = toClient(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (!p) return;
    Node* node = hitTest(*p);
    // A label with a press handler takes right presses too, so these go to the label and open no
    // menu.
    const bool taken = node && node->kind == Kind::Label && node->mouseDown;
    // A right press that no control wants opens the form's menu.
    if (button == kRightButton && !taken && events_.contextMenu) {
        // The handler is copied before running, so it stays alive even if the handler replaces the
        // form's events.
        auto contextMenu = events_.contextMenu;
        runHandler(contextMenu);
        return;
    }
    if (!node || node->kind != Kind::Label) return;
    // Only a left press is remembered for a click. Capturing the mouse makes the release arrive
    // even if it happens outside the window.
    if (button == kLeftButton) {
        pressed_ = node;
        SetCapture(hwnd_);
    }
    if (node->mouseDown) {
        const Rect r = clientRect(*node);
        // Coordinates are relative to the label's top-left. A label at (40,10) pressed at (45,12)
        // gets (5,2).
        const MouseEvent e{button, shiftState(wParam), float(p->x - r.left()),
                           float(p->y - r.top())};
        auto handler = node->mouseDown;  // the handler may replace itself
        runHandler([&] { handler(e); });
    }
}

void FormWindow::onMouseUp(LPARAM lParam) {
    // pressed_ is cleared before any handler runs, so a click handler that starts a new press is
    // not undone.
    Node* node = pressed_;
    pressed_ = nullptr;
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (!node) return;
    const auto p = toClient(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // A click fires only if the release lies inside the pressed label's current rectangle.
    // Pressing, dragging out and releasing outside gives no click.
    if (p && clientRect(*node).contains(*p) && node->click) {
        auto handler = node->click;
        runHandler(handler);
    }
}

bool FormWindow::onSetCursor() {
    POINT screen;
    GetCursorPos(&screen);
    ScreenToClient(hwnd_, &screen);
    const auto p = toClient(screen);
    Node* hit = p ? hitTest(*p) : nullptr;
    // The first node, from the hit node up through its owners, that has a native cursor with a
    // handle sets the cursor; otherwise the arrow is used. Returning true tells handle() the
    // cursor is already set.
    for (Node* n = hit; n; n = n->parent->owner) {
        if (const Cursor::Native* cursor = n->cursor.native(); cursor && cursor->handle) {
            SetCursor(cursor->handle);
            return true;
        }
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return true;
}

// --- Full screen ---

void FormWindow::enterFullScreen() {
    // The style, extended style and window rectangle are saved for leaveFullScreen. fullScreen_ is
    // set before the window moves, so paints during the move already use the letterbox. The
    // frame-drawing styles are dropped so the client area fills the nearest monitor. Re-placing
    // the children then hides them.
    if (fullScreen_) return;
    savedStyle_ = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    savedExStyle_ = DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    GetWindowRect(hwnd_, &savedRect_);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info);
    const Rect monitor = toRect(info.rcMonitor);
    fullScreen_ = true;
    letterbox_ = Letterbox(clientSize_, monitor.size());
    const DWORD style = (savedStyle_ & ~DWORD(WS_CAPTION | WS_THICKFRAME | WS_BORDER)) | WS_POPUP;
    const DWORD exStyle =
        savedExStyle_ & ~DWORD(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(style));
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(exStyle));
    SetWindowPos(hwnd_, HWND_TOP, monitor.left(), monitor.top(), monitor.width(), monitor.height(),
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    for (auto& node : nodes_) placeChildWindow(*node);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void FormWindow::leaveFullScreen() {
    // If full screen began when the saved style had WS_CAPTION but not WS_VISIBLE, and the window
    // is visible now, the merged style is WS_CAPTION | WS_VISIBLE.
    if (!fullScreen_) return;
    fullScreen_ = false;
    // The frame comes back from before full screen; whether the window is
    // shown, enabled or minimised stays as it is now. Full screen may have
    // begun before the first show, when the saved style lacked WS_VISIBLE:
    // writing that back would hide the window for good.
    const DWORD now = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD style = (savedStyle_ & ~kStateStyles) | (now & kStateStyles);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(style));
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(savedExStyle_));
    // The saved place, with the title bar inside the work area: a window
    // centred before its first show on a screen too small for it lay above
    // the screen's top.
    RECT frame{0, 0, clientSize_.width, clientSize_.height};
    // The outer size comes from the current client size and the restored styles, not from the
    // saved rectangle, because the client size may have changed during full screen.
    AdjustWindowRectEx(&frame, style, FALSE, savedExStyle_);
    const Rect framed(Point{savedRect_.left, savedRect_.top},
                      Size{frame.right - frame.left, frame.bottom - frame.top});
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info);
    const Point at = keptInArea(framed, toRect(info.rcWork));
    SetWindowPos(hwnd_, nullptr, at.x, at.y, framed.width(), framed.height(),
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
    for (auto& node : nodes_) placeChildWindow(*node);
    // Redraws the restored frame and every child window, not only the client area.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

// --- Messages ---

LRESULT FormWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Cases that return skip DefWindowProcW; those that break fall through to it after any local
    // work.
    switch (message) {
        case WM_PAINT:
            onPaint();
            return 0;
        case WM_ERASEBKGND:
            // Returning nonzero stops the default erase, which would flash the class background
            // before the buffer is copied.
            return 1;  // the paint covers every pixel
        case WM_CLOSE: {
            // The form decides: the close box unloads it, a border-only window stays.
            auto closeBox = events_.closeBox;
            // Returning 0 without the default procedure means the system never destroys the window
            // on close; only the handler's action does.
            runHandler(closeBox);
            return 0;
        }
        case WM_SETCURSOR:
            // Only the form's own client area is handled here; child windows and the frame keep
            // their default cursors.
            if (HWND(wParam) == hwnd_ && LOWORD(lParam) == HTCLIENT && onSetCursor()) return TRUE;
            break;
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
            onMouseUp(lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            // The second press of a double click raises neither a press nor a
            // click, as on the classic platform: a double click on 정답보기
            // opens the panel once instead of opening it and closing it again.
            pressed_ = nullptr;
            return 0;
        case WM_CAPTURECHANGED:
            // Losing capture to another window cancels the press, so a later release raises no
            // click.
            if (HWND(lParam) != hwnd_) pressed_ = nullptr;
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const bool ctrlOnly = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 &&
                                  GetKeyState(VK_SHIFT) >= 0;
            const Key key = keyFromVirtualKey(wParam, ctrlOnly);
            auto toggle = events_.toggleFullScreen;
            // F11 asks to enter full screen and Escape asks to leave it, but only while in full
            // screen. Each is consumed only when the handler returns true. Both are checked for
            // system key presses too.
            if (key == Key::F11 && toggle && toggle(true)) return 0;
            if (key == Key::Escape && fullScreen_ && toggle && toggle(false)) return 0;
            // Only plain key presses reach keyDown. System key presses, such as Alt combinations,
            // fall through to the default procedure.
            if (message == WM_KEYDOWN && events_.keyDown) {
                auto keyDown = events_.keyDown;
                runHandler([&] { keyDown(key); });
                return 0;
            }
            break;
        }
        case WM_DROPFILES: {
            const HDROP drop = HDROP(wParam);
            std::vector<std::filesystem::path> files;
            // Index 0xFFFFFFFF asks for the number of files. For each file, the first query gives
            // the length without the terminator, so one more is allocated, and the string is cut
            // to the length actually copied.
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                const UINT length = DragQueryFileW(drop, i, name.data(), UINT(name.size()));
                name.resize(length);
                if (!name.empty()) files.emplace_back(name);
            }
            DragFinish(drop);
            // The drop handle is released first in every case. The files are passed on only while
            // the form is enabled.
            if (!files.empty() && events_.filesDropped && IsWindowEnabled(hwnd_)) {
                auto filesDropped = events_.filesDropped;
                runHandler([&] { filesDropped(files); });
            }
            return 0;
        }
        case WM_NCLBUTTONDBLCLK:
            // A double click on the title bar asks for full screen; if the handler declines, the
            // default maximise behaviour follows.
            if (wParam == HTCAPTION && events_.toggleFullScreen) {
                auto toggle = events_.toggleFullScreen;
                if (toggle(true)) return 0;
            }
            break;
        case WM_ACTIVATE:
            // On losing activation, the focused child is remembered so activation can restore it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
                break;
            }
            if (!IsWindowEnabled(hwnd_)) {
                // Activating a disabled owner brings its owned window forward.
                PostMessageW(hwnd_, kActivatePopupMessage, 0, 0);
                return 0;
            }
            // Returning 0 keeps the default procedure from putting the focus on the form itself.
            if (lastFocus_ && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_)) {
                SetFocus(lastFocus_);
                return 0;
            }
            break;
        case kActivatePopupMessage: {
            // GetLastActivePopup returns the form itself when it has no owned popup, and that case
            // does nothing.
            const HWND popup = GetLastActivePopup(hwnd_);
            if (popup != hwnd_ && IsWindowVisible(popup) && IsWindowEnabled(popup)) {
                SetForegroundWindow(popup);
                SetActiveWindow(popup);
            }
            return 0;
        }
        case WM_COMMAND:
            // A nonzero lParam means the command came from a control, not a menu or accelerator.
            // Only a Button node whose window sent BN_CLICKED gets its click handler.
            if (lParam && HIWORD(wParam) == BN_CLICKED) {
                for (const auto& node : nodes_) {
                    if (node->hwnd == HWND(lParam) && node->kind == Kind::Button) {
                        auto click = node->click;
                        runHandler(click);
                        break;
                    }
                }
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace tk::win32
