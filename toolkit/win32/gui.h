#pragma once
// The Win32 objects behind the toolkit's forms and controls. Private to the
// Win32 backend: nothing outside toolkit/win32/ includes this header.
//
// A form is one top-level window whose client area is the form's client.
// Text boxes and buttons are real child windows (the system's EDIT and
// BUTTON, so the input method and the dialog keys work as everywhere).
// Everything else (picture boxes, group frames, labels, shapes, lines) is
// drawn by the form itself into one back buffer and hit-tested by it: that
// keeps the stacking rules of the toolkit in one place and lets the whole
// client be scaled for full screen.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/cursor.h"
#include "toolkit/font.h"
#include "toolkit/form.h"
#include "toolkit/letterbox.h"
#include "toolkit/surface.h"
#include "toolkit/types.h"

namespace tk {

struct Cursor::Native {
    HCURSOR handle = nullptr;
    explicit Native(HCURSOR h) : handle(h) {}
    ~Native() {
        if (handle) DestroyCursor(handle);
    }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
};

}  // namespace tk

namespace tk::win32 {

// Messages of the program's own.
inline constexpr UINT kTickMessage = WM_APP + 1;         // lParam: the timer's key
inline constexpr UINT kShowMessageMessage = WM_APP + 2;  // lParam: a PendingMessage*
inline constexpr UINT kActivatePopupMessage = WM_APP + 3;

inline constexpr wchar_t kFormClass[] = L"SkyjumpForm";
inline constexpr wchar_t kMessageClass[] = L"SkyjumpMessages";
// Set on forms that hold text boxes or buttons: the loop then lets the
// dialog manager handle Tab, Enter and Space for them.
inline constexpr wchar_t kDialogKeysProperty[] = L"SkyjumpDialogKeys";

// Values.
inline const wchar_t* wide(const Text& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline Text toText(const wchar_t* text, std::size_t length) {
    return Text(reinterpret_cast<const char16_t*>(text), length);
}
inline RECT toRECT(const Rect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
inline Rect toRect(const RECT& r) {
    return Rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline COLORREF toColorRef(Color c) { return RGB(c.red, c.green, c.blue); }

// Runs an event handler of the game; an error escaping it is dropped, so
// that it never unwinds through the system's code.
void runHandler(const std::function<void()>& handler);

// Registers a window class unless it is registered already.
void registerWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HICON icon = nullptr);

// The program's icon resource (packaging/windows/); none in programs without it.
inline constexpr int kIconResource = 1;

// A font for a designed font: its face through the application's face
// rules, Hangul character set, size for the screen's resolution.
HFONT createFont(const Font& font);

// A GDI font owned by one control.
struct FontHandle {
    HFONT handle = nullptr;
    FontHandle() = default;
    explicit FontHandle(HFONT h) : handle(h) {}
    ~FontHandle() {
        if (handle) DeleteObject(handle);
    }
    FontHandle(const FontHandle&) = delete;
    FontHandle& operator=(const FontHandle&) = delete;
    void reset(HFONT h) {
        if (handle) DeleteObject(handle);
        handle = h;
    }
};

class FormWindow;
struct Node;

// A container's inner area: its controls back to front, the drawn kinds
// (labels, shapes, lines) apart from the window kinds, which lie in front.
struct Area {
    Node* owner = nullptr;  // nullptr: the form's client area
    std::vector<Node*> drawn;
    std::vector<Node*> windowed;
};

enum class Kind { PictureBox, GroupFrame, TextBox, Button, Label, Shape, Line };

// One control's platform object.
struct Node {
    Node(Kind k, FormWindow& w, Area& p) : kind(k), window(w), parent(&p) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool isDrawn() const {
        return kind == Kind::Label || kind == Kind::Shape || kind == Kind::Line;
    }
    bool isChildWindow() const { return hwnd != nullptr; }
    // The inner area's rectangle in the parent's area.
    Rect innerRect() const { return rect.adjusted(border, border, -border, -border); }

    Kind kind;
    FormWindow& window;
    Area* parent;
    Rect rect;  // in the parent's area
    bool visible = true;
    Cursor cursor;        // the arrow unless set
    HWND hwnd = nullptr;  // text boxes and buttons
    int commandId = 0;
    FontHandle font;

    // Picture boxes and group frames: the area their controls live in.
    Area area;
    int border = 0;
    // Picture boxes.
    Border boxBorder = Border::None;
    Surface surface;
    std::function<Picture()> makePicture;  // a picture made while shown
    // Group frames.
    Color backColor;
    FrameBorder frameBorder = FrameBorder::ThreeD;
    // Labels.
    Text caption;
    Color foreColor{0, 0, 0};
    TextAlign align = TextAlign::Centre;
    std::function<void()> click;
    std::function<void(const MouseEvent&)> mouseDown;
    // Text boxes: offered a paste first; true when it took it.
    std::function<bool(const Text&)> paste;
    // Shapes.
    Color fillColor{255, 255, 255};
    Color borderColor{0, 0, 0};
    int borderWidth = 1;
    // Lines: both ends in the line's rectangle; and shapes' colour.
    Point from;
    Point to;
    Color lineColor{0, 0, 0};
};

// What the form window asks of its form.
struct FormEvents {
    std::function<void()> closeBox;
    std::function<void(Key)> keyDown;
    // true: toggle, false: leave. Returns whether the form allows it.
    std::function<bool(bool)> toggleFullScreen;
    // A right press on the client area that no control took.
    std::function<void()> contextMenu;
    // Files dropped from the shell (the window must accept them).
    std::function<void(const std::vector<std::filesystem::path>&)> filesDropped;
};

// The top-level window of a loaded form, its controls' platform objects and
// its back buffer.
class FormWindow {
  public:
    FormWindow(FormEvents events, Size clientSize);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    Area& client() { return client_; }
    Size clientSize() const { return clientSize_; }
    void setClientSize(Size size);
    // The frame: styles, owner; the window is sized to its client size.
    void applyFrame(DWORD style, DWORD exStyle, HWND owner);
    int takeCommandId() { return nextCommandId_++; }

    // After the unload: no more events reach the form.
    void detach() { events_ = {}; }

    Node& add(std::unique_ptr<Node> node);
    // Moves node to the front (or back) of its kind in its area.
    void restack(Node& node, bool front);

    void setBackColor(Color color);
    void setPicture(PartialPicture picture);

    // Where an area's origin and a node lie in client pixels.
    Point origin(const Area& area) const;
    Rect clientRect(const Node& node) const;
    // The node and all its containers visible.
    bool shown(const Node& node) const;
    // The part of the client where the node can show, its containers' clips applied.
    Rect visibleRect(const Node& node) const;

    // Marks client pixels for repainting; repaintNow paints them before returning.
    void invalidate(const Rect& clientRect);
    void repaintNow(const Rect& clientRect);
    void invalidateNode(const Node& node);
    // Moves or shows the system's child window of a node as its place says.
    void placeChildWindow(Node& node);

    // The client as the screen shows it (text boxes and buttons included).
    Picture grab();

    // The node a click at client point p reaches. The system routes clicks
    // on child windows (text boxes, buttons) itself, so they are passed over
    // unless childWindows is set.
    Node* hitTest(Point p, bool childWindows = false);

    // Full screen: the client scaled on the whole monitor.
    bool isFullScreen() const { return fullScreen_; }
    void enterFullScreen();
    void leaveFullScreen();

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void createBackBuffer();
    // Composes the client pixels inside r into the back buffer.
    void compose(const Rect& r);
    void paintArea(HDC dc, const Area& area, Point at, const Rect& clip);
    void paintOwnPixels(HDC dc, const Area& area, Point at, const Rect& clip);
    void paintWindowed(HDC dc, const Node& node, Point at, const Rect& clip);
    void paintDrawn(HDC dc, const Node& node, Point at);
    void paintFormBackground(HDC dc, const Rect& clip);
    void onPaint();
    // The client pixel under a point of the window's client; none in the bands.
    std::optional<Point> toClient(POINT p) const;
    Node* hitTestArea(const Area& area, Point at, Point p, bool childWindows);
    void onMouseDown(int button, WPARAM wParam, LPARAM lParam);
    void onMouseUp(LPARAM lParam);
    bool onSetCursor();
    Rect screenRectFor(const Rect& clientRect) const;

    HWND hwnd_ = nullptr;
    FormEvents events_;
    Size clientSize_;
    Area client_;
    std::vector<std::unique_ptr<Node>> nodes_;
    Color backColor_{240, 240, 240};
    PartialPicture picture_;
    HDC bufferDc_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bufferBits_ = nullptr;
    Node* pressed_ = nullptr;  // the label a left press went to
    HWND lastFocus_ = nullptr;
    int nextCommandId_ = 100;

    bool fullScreen_ = false;
    Letterbox letterbox_;
    DWORD savedStyle_ = 0;
    DWORD savedExStyle_ = 0;
    RECT savedRect_{};
};

// Runs the handler of the timer with that key, if it still exists.
void deliverTick(std::uint64_t key);

// A message box that showMessage posted: shown, then let go.
struct PendingMessage;
void showPostedMessage(PendingMessage* message);

}  // namespace tk::win32

namespace tk {

struct Application::Native {
    HWND messages = nullptr;  // the program's message-only window
    std::map<Text, FaceRule> faceRules;
    std::map<Text, int> registeredWeights;  // family -> weight of its registered file
    int loadedForms = 0;
    bool running = false;  // inside exec()
    // Unloaded forms' remains, let go once control is back in exec()'s loop.
    std::vector<std::shared_ptr<void>> remains;
    std::map<std::uint64_t, Timer::Native*> timers;
    std::uint64_t nextTimerKey = 1;

    void collectRemains() { remains.clear(); }
};

}  // namespace tk
