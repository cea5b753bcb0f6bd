#pragma once
// The controls the game's windows are built from. Each is created in a
// container (a form's client area, a picture box or a group frame) at a
// rectangle in pixels of the container's inner area, and belongs to its form:
// it lives until the form unloads. No widget header here; the widgets behind
// the controls are private to the toolkit.
//
// Stacking, within one container: the later a control is created, the nearer
// the front it lies, except that labels, shapes and lines (drawn controls)
// always lie behind picture boxes, text boxes, buttons and frames (window
// controls). To follow a table listed front to back, create from its end.
// raise() and lower() move a control to the front or back of its own kind.
// Hit-testing is the window's own: a label takes every click inside its
// rectangle, transparent or not; shapes and lines take none.
//
// Behind every control lies the toolkit's own record of it (core::Node),
// which only the toolkit sees; text boxes and buttons also have a native
// control of the platform's, placed by the toolkit.

#include <functional>

#include "toolkit/cursor.h"
#include "toolkit/font.h"
#include "toolkit/surface.h"
#include "toolkit/types.h"

namespace tk {

namespace core {
struct Node;
struct Area;
}  // namespace core

class Form;
class PictureBox;
class Label;
class TextBox;
class CommandButton;
class GroupFrame;
class Shape;
class Line;

// Mouse buttons and shift keys as the mouse events report them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

struct MouseEvent {
    int button = 0;  // kLeftButton, kRightButton or kMiddleButton
    int shift = 0;   // or-ed kShiftMask, kCtrlMask, kAltMask
    float x = 0;     // pixels from the control's left edge
    float y = 0;     // pixels from the control's top edge
};

// Border of a picture box: none, flat 1 pixel, or sunken 3D 2 pixels.
enum class Border { None, Flat, Sunken };

// Pixels a border takes on each side of the picture box.
constexpr int borderWidth(Border border) {
    switch (border) {
        case Border::None:
            return 0;
        case Border::Flat:
            return 1;
        case Border::Sunken:
            return 2;
    }
    return 0;
}

// Border of a group frame.
enum class FrameBorder { Flat, ThreeD };

// What every control has: a place in its container, visibility, a pointer.
class Control {
  public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool visible() const;
    void setVisible(bool visible);
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int left);
    void setTop(int top);
    Rect rect() const;  // in the container's inner area

    // The pointer shown while the mouse is over this control.
    void setCursor(const Cursor& cursor);

    void raise();
    void lower();

    // Keyboard focus order among the form's controls: lower first; controls
    // without an index come last. Only controls that take focus use it.
    void setTabIndex(int index);
    int tabIndex() const { return tabIndex_; }

    Form& form() const { return form_; }
    core::Node& node() const { return node_; }  // for the toolkit

  protected:
    Control(Form& form, core::Node& node);

  private:
    Form& form_;
    core::Node& node_;  // owned by the form's canvas
    int tabIndex_ = -1;
};

// A window picture too large to keep: part(rect) makes the part of it
// inside rect, each time the window repaints there. The window keeps only
// what is on screen.
struct PartialPicture {
    Size size;
    std::function<Picture(const Rect&)> part;
};

// Something controls are created in. Positions are in the inner area.
class Container {
  public:
    virtual ~Container() = default;

    // A box showing picture, sized to it plus the border.
    PictureBox& addPictureBox(int left, int top, Picture picture, Border border = Border::None);
    // A box for a large picture shown now and then: it holds the picture,
    // made by `picture`, only while it is shown. size is the picture's size.
    PictureBox& addPictureBox(int left, int top, Size size, std::function<Picture()> picture,
                              Border border = Border::None);
    // A box of the given outer size whose surface is filled with backColor.
    PictureBox& addPictureBox(const Rect& rect, Color backColor, Border border);
    Label& addLabel(const Rect& rect, const Text& caption = {});
    TextBox& addTextBox(const Rect& rect);
    CommandButton& addCommandButton(const Rect& rect, const Text& caption);
    GroupFrame& addGroupFrame(const Rect& rect, Color backColor,
                              FrameBorder border = FrameBorder::ThreeD);
    Shape& addShape(const Rect& rect);
    Line& addLine(int x1, int y1, int x2, int y2);

    core::Area& area() const { return area_; }  // for the toolkit

  protected:
    Container(Form& form, core::Area& area) : form_(form), area_(area) {}

  private:
    Form& form_;
    core::Area& area_;
};

// A picture box: a persistent 32-bit surface shown on screen, a container.
class PictureBox : public Control, public Container {
  public:
    PictureBox(Form& form, core::Node& node);

    // The box's persistent image; it holds the box's picture from creation.
    Surface& surface() { return *surface_; }
    const Surface& surface() const { return *surface_; }

    // Repaints the box on screen from its surface now (nothing while
    // hidden): the parts of the surface that changed since the last refresh.
    void refresh();

  private:
    Surface* surface_;  // lives in the box's node
};

// A transparent text label; also the game's click target (hot spot).
// Text starts at the label's top, centred across it unless set otherwise,
// wrapping at words.
class Label : public Control {
  public:
    Label(Form& form, core::Node& node);

    void setCaption(const Text& caption);
    Text caption() const;
    void setFont(const Font& font);
    void setForeColor(Color color);
    // Centred by default.
    void setAlignment(TextAlign align);
    // Keeps the caption on one line and whole: where it does not fit, it is
    // drawn smaller, down to least (a fraction of the font's size), within the
    // label less sideInset pixels on the left and the right. Off by default:
    // the caption then wraps at spaces and is cut at the label's edges.
    void setFitOnOneLine(double least, int sideInset = 0);
    // The fraction of the font's size a caption would be drawn at with the
    // fit above, at the form's design scale, before the floor: 1 where it fits.
    double fitFactor(const Text& caption) const;

    // Left press and release on this label.
    void onClick(std::function<void()> handler);
    // Any button pressed on this label.
    void onMouseDown(std::function<void(const MouseEvent&)> handler);
};

// A single-line text box with centred text and a flat look.
class TextBox : public Control {
  public:
    TextBox(Form& form, core::Node& node);

    // The text as the user sees it; any syllable the input method is still
    // composing is committed first.
    Text text() const;
    void setText(const Text& text);
    // A paste into the box, by keys or the box's menu, first offers the
    // clipboard's text to handler; when it returns true it has taken the
    // paste and the box pastes nothing.
    void onPaste(std::function<bool(const Text&)> handler);
    void setFont(const Font& font);
    // A thin one-pixel border around the box (none by default).
    void setThinBorder(bool on);
    // The ordinary sunken edge of a text box instead of the flat look.
    void setSunkenEdge(bool on);
};

class CommandButton : public Control {
  public:
    CommandButton(Form& form, core::Node& node);

    void setCaption(const Text& caption);
    Text caption() const;
    void setFont(const Font& font);
    void onClick(std::function<void()> handler);
};

// A caption-less group frame: background colour, border, a container that
// clips its controls. Its inner area is the whole frame; the border is drawn
// behind the controls.
class GroupFrame : public Control, public Container {
  public:
    GroupFrame(Form& form, core::Node& node);
};

// A rounded rectangle with a solid fill and a border drawn inside its edge.
class Shape : public Control {
  public:
    Shape(Form& form, core::Node& node);

    void setFillColor(Color color);
    void setBorderColor(Color color);
    void setBorderWidth(int width);
};

// A straight line in one colour, one pixel wide.
class Line : public Control {
  public:
    Line(Form& form, core::Node& node);

    void setColor(Color color);
};

}  // namespace tk
