#pragma once
// The Win32 objects behind the toolkit's windows. Private to the Win32
// backend: nothing outside toolkit/win32/ includes this header.
//
// A form is one top-level window that shows the pixels the toolkit's core
// paints (backend.h). Text boxes and buttons are real child windows (the
// system's EDIT and BUTTON, so the input method and the dialog keys work as
// everywhere); the core places them over its drawing.

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/cursor.h"
#include "toolkit/font.h"
#include "toolkit/timer.h"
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

// An icon (or a pointer with its hot spot) from a picture: 32-bit colour
// with its alpha, and an empty mask.
HICON makeAlphaIcon(const Picture& picture, bool isIcon, Point hotSpot);

// Registers a window class unless it is registered already.
void registerWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HICON icon = nullptr);

// The program's icon resource (packaging/windows/); none in programs without it.
inline constexpr int kIconResource = 1;

// A font for a designed font: its face through the application's face
// rules, Hangul character set, an em of pixelSize device pixels.
HFONT createFont(const Font& font, double pixelSize);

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
    Font defaultFont;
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
