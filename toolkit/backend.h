#pragma once
// What a backend defines: the whole contract between the toolkit's portable
// core and one platform. The core owns every rule of the forms (their
// lifecycle, the tree of drawn controls with its stacking, hit-testing and
// pointers, painting at any scale into the form's pixel buffer, tab order
// and focus, handler running, full screen); a backend only carries pixels
// and input between that buffer and the platform. toolkit/null/ defines this
// contract without a platform, and adds the tests' harness beside it
// (scripted input, a virtual clock, recorded dialogs) in null_backend.h.
//
// Beside this header a backend defines the platform parts that other public
// headers declare, each already a seam of its own:
//   - application.h: Application's constructor, destructor, instance(),
//     appFolder(), arguments(), exec(), doEvents(), endProgram() and the
//     platform half of registerFont(), with formLoaded()/formUnloaded()
//     accounting (exec() returns 0 when the last form unloads);
//   - timer.h: Timer::Native, the constructor and destructor, tick(),
//     startNative() and stopNative() (timer.cpp in the core does the rest);
//   - cursor.h: Cursor::Native (made by makeCursor below);
//   - message_box.h, menu.h, file_dialog.h: the system's modal dialogs;
//   - sound.h: a SoundSystem (or none where the platform has no sound);
//   - files.h, codepage.h, user_folders.h: files by program-form names, the
//     code page, and the user's folders.
//
// Coordinates: the core speaks in output pixels, the pixels of the buffer a
// window presents, which are the screen's device pixels. A backend whose
// platform speaks in other units (Qt's device-independent pixels) converts
// at its edge and reports the factor as scale().

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/cursor.h"
#include "toolkit/font.h"
#include "toolkit/form.h"
#include "toolkit/types.h"

namespace tk::backend {

// What a top-level window reports to the core. Every call comes on the
// user-interface thread, from the platform's event loop; the core runs the
// game's handlers and keeps errors from unwinding into the platform. A
// window reports only while it is shown: an unloaded form hides its window,
// and its events object goes before the window does (releaseLater).
class WindowEvents {
  public:
    virtual ~WindowEvents() = default;
    // The platform wants this part of the window (output pixels) shown: the
    // core composes it into its buffer and calls Window::present.
    virtual void paint(const Rect& part) = 0;
    // A mouse button went down or up at p, or the second press of a double
    // click came (which the forms take as neither a press nor a click).
    virtual void mouseDown(int button, Point p, int shift) = 0;
    virtual void mouseUp(int button, Point p) = 0;
    virtual void mouseDoubleClick() = 0;
    // The pointer to show over p.
    virtual Cursor cursorAt(Point p) = 0;
    // A key pressed while the window had the keyboard (repeats included).
    virtual void keyDown(Key key) = 0;
    // The close box, Alt+F4, the window manager's close.
    virtual void closeRequested() = 0;
    // A double click on the title bar, where the platform reports it.
    virtual void titleDoubleClicked() = 0;
    // Local files dropped onto the window.
    virtual void filesDropped(const std::vector<std::filesystem::path>& files) = 0;
    // The window's output size or scale changed by the platform's doing (a
    // monitor with another scale, full screen reaching its size): the core
    // lays its buffer out again and repaints.
    virtual void geometryChanged() = 0;
};

// A native control: the platform's own, placed by the core in output
// pixels of its window over the drawn form. Text boxes and push buttons are
// native so that every input method types into them and they keep the
// system's look and keys.
class NativeControl {
  public:
    virtual ~NativeControl() = default;
    virtual void setGeometry(const Rect& r) = 0;
    virtual void setVisible(bool visible) = 0;
    // The designed font at pixelSize device pixels (em size).
    virtual void setFont(const Font& font, double pixelSize) = 0;
    virtual void focus() = 0;
    virtual bool hasFocus() const = 0;
    // Its pixels as the screen shows them, at its output size.
    virtual Picture grab() = 0;
};

class NativeTextBox : public NativeControl {
  public:
    // The text with any syllable still being composed committed first.
    virtual Text text() = 0;
    virtual void setText(const Text& text) = 0;
    virtual void setThinBorder(bool on) = 0;
    virtual void setSunkenEdge(bool on) = 0;
    // Offered the clipboard's text before a paste; true when it took it.
    virtual void onPaste(std::function<bool(const Text&)> handler) = 0;
};

class NativeButton : public NativeControl {
  public:
    virtual Text caption() const = 0;
    virtual void setCaption(const Text& caption) = 0;
    virtual void onClick(std::function<void()> handler) = 0;
};

// How a form's window is framed and related to others.
struct Frame {
    FrameStyle style = FrameStyle::ToolWindow;
    class Window* owner = nullptr;  // an owned dialog stays in front of it
};

// A form's top-level window. It presents the pixel buffer the core paints
// and reports input; the core places it and decides everything it shows.
class Window {
  public:
    virtual ~Window() = default;

    // Frame, caption, icon: before the first show; the caption at any time.
    virtual void setFrame(const Frame& frame) = 0;
    virtual void setCaption(const Text& caption) = 0;
    virtual void setIcon(const std::vector<Picture>& sizes) = 0;
    virtual void setAcceptsDroppedFiles(bool accepts) = 0;

    // Device pixels per client pixel the window's screen asks for (1 on an
    // ordinary screen, 1.5 at 144 DPI, Qt's device pixel ratio).
    virtual double scale() const = 0;
    // The form's designed client size (client pixels), told before scale()
    // is asked for it: a platform that scales every window to fit its
    // screen (the browser's page) chooses the scale from it. Others ignore it.
    virtual void setDesignSize(Size clientSize) { (void)clientSize; }
    // The framed window's client area in output pixels: the window sizes
    // its frame around it.
    virtual void setClientSize(Size outputSize) = 0;
    // The window's output size now (the whole screen in full screen).
    virtual Size outputSize() const = 0;

    // Centred on the work area of the owner's screen (or the primary one),
    // frame included, with its title bar kept inside the work area.
    virtual void centre() = 0;
    // Whether the framed window fits its screen's work area.
    virtual bool fitsWorkArea() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual void raise() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Covers its whole screen without a frame, or goes back to the framed
    // window where it was. The core letterboxes within outputSize().
    virtual void setFullScreen(bool on) = 0;
    // Gives the window itself the keyboard.
    virtual void focus() = 0;

    // Shows part (output pixels) of buffer now, or after the event at hand.
    virtual void present(const Picture& buffer, const Rect& part) = 0;
    // Asks for a paint of part soon; repaintNow paints before returning.
    virtual void invalidate(const Rect& part) = 0;
    virtual void repaintNow(const Rect& part) = 0;

    // Geometry on the screen in the platform's own pixels, for tests.
    virtual Rect frameGeometry() const = 0;
    virtual Rect clientGeometry() const = 0;
    // The platform's window object, for the platform's own code.
    virtual void* handle() const = 0;

    virtual std::unique_ptr<NativeTextBox> createTextBox() = 0;
    virtual std::unique_ptr<NativeButton> createButton(const Text& caption) = 0;
    // The keyboard order of the native controls, first to last.
    virtual void setTabOrder(const std::vector<NativeControl*>& order) = 0;
};

// Makes the window of a form; not shown until show().
std::unique_ptr<Window> createWindow(WindowEvents& events);

// The platform's pointer from a two-colour shape (see CursorShape), and
// from a picture whose alpha makes parts see-through, for a pointer shown
// scaled.
std::shared_ptr<const Cursor::Native> makeCursor(const CursorShape& shape);
std::shared_ptr<const Cursor::Native> makeCursor(const Picture& image, Point hotSpot);

// Keeps what an unloaded form leaves behind until control is back in the
// platform's event loop, then lets it go: a form's own handler may unload it.
void releaseLater(std::shared_ptr<void> remains);

// The font files the system has for a family, for the core's text
// rasterizer (empty where it has none).
std::vector<std::filesystem::path> systemFontFiles(const Text& family);

// An event handler of the game run under the platform's rules: an error
// escaping it is reported where the platform reports such things, and
// dropped.
void reportHandlerError(const char* what);

}  // namespace tk::backend
