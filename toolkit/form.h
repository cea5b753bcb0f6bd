#pragma once
// The base of the game's windows. A form is loaded (its window and controls
// built by Design, then Form_Load run) when first shown, and unloaded (its
// window, controls and timers destroyed) by Unload or its close box; the
// next Show builds it afresh.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/runtime.h"
#include "toolkit/timer.h"
#include "toolkit/types.h"

namespace tk {

namespace core {
class Canvas;
}  // namespace core

// BorderOnly: a one-pixel border, no title bar; the user cannot close it. It
// is a splash window, left out of the task lists.
// ToolWindow: a title bar with the caption and a close box, no maximise; the
// close box unloads the form. Without an owner it is the program's window in
// the taskbar and the window switcher, and can be minimised; with one it is
// that form's dialog.
enum class FrameStyle { BorderOnly, ToolWindow };

// The keys a form hears; every other key is Other. CtrlO and CtrlE are the
// letters pressed with Ctrl.
enum class Key { Other, Enter, Space, PageDown, PageUp, Left, Right, Escape, F11, CtrlO, CtrlE };

class Form {
  public:
    Form();
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Loads the form if needed (Design, then Form_Load), then shows it
    // modeless, without owner, centred on the primary screen, frame
    // included. Form_Resize has run when this returns.
    void Show();
    // Loads without showing; nothing happens when already loaded.
    void Load();
    // Runs Form_Unload; unless cancelled, stops the timers and destroys the
    // window and its controls. Safe to call from the form's own handlers.
    void Unload();
    bool isLoaded() const;
    bool isVisible() const;

    // A disabled form takes no mouse or keyboard input; its timers tick on.
    // A form that is not loaded is left as it is; the next load enables it.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    void setCaption(const Text& caption);
    Text caption() const;

    // Design properties, to set in Design (they last until the unload).
    void setClientSize(int width, int height);
    void setFrameStyle(FrameStyle style);
    void setBackColor(Color color);
    void setPicture(const Picture& picture);  // drawn at the client's top left
    void setPicture(const PartialPicture& picture);
    // The window's icon in its sizes. On Windows a program that carries its
    // icon as a resource shows that instead, in the sizes the system draws.
    void setIcon(const std::vector<Picture>& sizes);
    // The form this one belongs to: it opens in front of its owner and stays
    // there, and activating the (usually disabled) owner brings it forward.
    // Set before Show; it lasts until the unload.
    void setOwner(Form* owner);
    // Lets the user show the form full screen: its client area scaled to the
    // whole screen the window is on, by the largest factor that fits, shape
    // kept, centred on black (see Letterbox), input mapped back to client
    // pixels. F11 and a double click on the title bar toggle it (where the
    // platform reports such a double click: X11 window managers keep it to
    // themselves), Esc leaves it. A form allowed full screen whose framed
    // window does not fit its screen's work area opens full screen. For a
    // ToolWindow without owner.
    void setFullScreenAllowed(bool allowed);
    // Lets the user drop files from a file manager onto the form, which then
    // hears Form_FilesDropped. Set in Design.
    void setAcceptsDroppedFiles(bool accepts);
    // Enters or leaves full screen; before Show it sets how the form opens.
    void setFullScreen(bool on);
    bool isFullScreen() const;

    // The client area, to create controls in. Only while loaded.
    Container& client();
    // A timer of this form, disabled until enabled. Only while loaded.
    Timer& addTimer(int intervalMs = 0);

    // The control that takes a click at a point of the client area, as the
    // mouse finds it (the frontmost one there that takes clicks), or none.
    // Only while loaded.
    Control* controlAt(Point clientPoint) const;

    // For tests and the toolkit: the client area's pixels at their own size,
    // and geometry on the screen (in full screen, clientGeometry is where the
    // scaled client area lies). Only while loaded.
    Picture grab() const;
    Rect frameGeometry() const;
    Rect clientGeometry() const;
    // The platform's window object, for the platform code. Only while loaded.
    void* native() const;
    // The toolkit's half of the loaded form, for the controls. Only while loaded.
    core::Canvas& canvas() const;

    // For the toolkit's containers: takes ownership of a new control.
    template <class T>
    T& adopt(std::unique_ptr<T> control) {
        T& ref = *control;
        adoptControl(std::move(control));
        return ref;
    }
    void applyTabOrder();

  protected:
    // Creates the controls; runs when the form loads, before Form_Load.
    virtual void Design() {}
    virtual void Form_Load() {}
    virtual void Form_Resize() {}
    // A key pressed while the form is enabled and has the keyboard, other
    // than the toolkit's own (F11, and Esc in full screen).
    virtual void Form_KeyDown(Key key) { (void)key; }
    // Set cancel to a non-zero value to keep the form loaded.
    virtual void Form_Unload(Int16& cancel) { (void)cancel; }
    // A right press on the client area that no control took, while enabled.
    virtual void Form_ContextMenu() {}
    // Files dropped onto the form, while enabled; those that are not local files are left out.
    virtual void Form_FilesDropped(const std::vector<std::filesystem::path>& files) { (void)files; }

  private:
    struct Impl;
    void adoptControl(std::unique_ptr<Control> control);
    Impl& loaded() const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace tk
