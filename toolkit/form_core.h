#pragma once
// The toolkit's own half of a loaded form, the same on every platform:
// the tree of controls with its stacking and hit-testing, and the painting
// of the drawn ones into the form's pixel buffer at the window's scale.
// Private to the toolkit: the windows of the game see only form.h and
// controls.h, a backend only backend.h.
//
// Text boxes and buttons are the platform's own (NativeControl), placed over
// the buffer; everything else (picture boxes, group frames, labels, shapes,
// lines) is drawn here, so the stacking rules and the look are written once
// and the whole client can be drawn at any scale.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/controls.h"
#include "toolkit/cursor.h"
#include "toolkit/font.h"
#include "toolkit/letterbox.h"
#include "toolkit/scaler.h"
#include "toolkit/surface.h"
#include "toolkit/typeface.h"
#include "toolkit/types.h"

namespace tk::core {

class Canvas;
struct Node;

// Runs an event handler of the game; an error escaping it is reported and
// dropped, so that it never unwinds through the platform's code.
void runHandler(const std::function<void()>& handler);

// A container's inner area: its controls back to front, the drawn kinds
// (labels, shapes, lines) apart from the window kinds, which lie in front.
struct Area {
    Node* owner = nullptr;  // nullptr: the form's client area
    std::vector<Node*> drawn;
    std::vector<Node*> windowed;
};

enum class Kind { PictureBox, GroupFrame, TextBox, Button, Label, Shape, Line };

// One control's state.
struct Node {
    Node(Kind k, Canvas& c, Area& p) : kind(k), canvas(c), parent(&p) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool isDrawn() const {
        return kind == Kind::Label || kind == Kind::Shape || kind == Kind::Line;
    }
    backend::NativeControl* native() const;
    // The inner area's rectangle in the parent's area.
    Rect innerRect() const { return rect.adjusted(border, border, -border, -border); }

    Kind kind;
    Canvas& canvas;
    Area* parent;
    Rect rect;  // in the parent's area
    bool visible = true;
    Cursor cursor;  // the arrow unless set
    std::optional<Font> font;
    std::unique_ptr<backend::NativeTextBox> textBox;
    std::unique_ptr<backend::NativeButton> button;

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
    // Above 0: the caption stays on one line, drawn smaller where it does not
    // fit, down to this fraction of its size, inside the rectangle inset by
    // fitInset on the left and right.
    double fitLeast = 0;
    int fitInset = 0;
    std::function<void()> click;
    std::function<void(const MouseEvent&)> mouseDown;
    // Shapes.
    Color fillColor{255, 255, 255};
    Color borderColor{0, 0, 0};
    int borderWidth = 1;
    // Lines: both ends in the line's rectangle.
    Point from;
    Point to;
    Color lineColor{0, 0, 0};
};

// A loaded form's controls and pixels, shown through its window.
class Canvas {
  public:
    Canvas(backend::Window& window, Size clientSize);

    backend::Window& window() { return window_; }
    Area& client() { return client_; }
    Size clientSize() const { return clientSize_; }
    void setClientSize(Size size);

    Node& add(std::unique_ptr<Node> node);
    // Moves node to the front (or back) of its kind in its area.
    void restack(Node& node, bool front);
    const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }

    void setBackColor(Color color);
    void setPicture(PartialPicture picture);

    // Where an area's origin and a node lie in client pixels.
    Point origin(const Area& area) const;
    Rect clientRect(const Node& node) const;
    // The node and all its containers visible.
    bool shown(const Node& node) const;
    // The part of the client where the node can show, its containers' clips applied.
    Rect visibleRect(const Node& node) const;

    // How the client lies in the window's output: scaled by the window's
    // scale, or letterboxed on the whole screen in full screen.
    void layOut(bool fullScreen);
    const Letterbox& view() const { return view_; }
    // Output pixels of a client rectangle; its edges land where those of the
    // neighbouring rectangles do.
    Rect toOutput(const Rect& clientRect) const;
    double factor() const { return factor_; }

    // Marks client pixels for repainting; repaintNow paints them before returning.
    void invalidate(const Rect& clientRect);
    void invalidateAll();
    void repaintNow(const Rect& clientRect);
    void invalidateNode(const Node& node);
    // Makes the picture of a box that makes it while shown, if it is shown.
    void prepare(Node& node);
    // Places and shows (or hides) the native controls of a node and those inside it.
    void placeNative(Node& node);
    void placeAllNative();

    // Composes the output pixels inside part and presents them.
    void paint(const Rect& part);
    // The client as the screen shows it, native controls included, at the
    // client's own size.
    Picture grab();

    // The node a click at client point p reaches. The native controls take
    // their own clicks, so they are passed over unless natives is set.
    Node* hitTest(Point p, bool natives = false);

    // Scales pictures of one size to another; kept while the scale lasts.
    const Scaler& scalerFor(Size source, Size scaled);
    // The font of labels given none of their own.
    Font defaultFont() const;
    // The faces and size a font is drawn with at a factor.
    TextStyle textStyle(const Font& font, double factor) const;

  private:
    struct Painter;
    Rect outputToRepaint(const Rect& clientRect) const;
    Node* hitTestArea(const Area& area, Point at, Point p, bool natives);

    backend::Window& window_;
    Size clientSize_;
    Area client_;
    std::vector<std::unique_ptr<Node>> nodes_;
    Color backColor_{240, 240, 240};
    PartialPicture picture_;
    Letterbox view_;
    double factor_ = 1;
    Picture buffer_;  // the window's output pixels
    std::vector<std::unique_ptr<Scaler>> scalers_;
};

}  // namespace tk::core
