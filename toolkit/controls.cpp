/*
 * Implements the controls declared in controls.h. Each add method of Container builds a core::Node
 * of the right kind at a rectangle in the container's area and fills in that kind's fields. It
 * then hands the node to the form's canvas, which owns it, and lets the form adopt a wrapper
 * control that only refers to that node. Setters write node fields and then ask the canvas to
 * repaint the node; changes of place, font or visibility also ask the canvas to re-place any
 * native widget. Picture boxes and group frames record their node as the owner of the node's own
 * area, so controls added to them live inside.
 */
#include "toolkit/controls.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/form.h"
#include "toolkit/form_core.h"
#include "toolkit/typeface.h"

namespace tk {

using core::Area;
using core::Canvas;
using core::Kind;
using core::Node;

namespace {

// The node is tied to the form's canvas and to the area it sits in; callers fill in the fields for
// its kind before canvas().add takes ownership.
std::unique_ptr<Node> makeNode(Kind kind, Form& form, Area& area, const Rect& rect) {
    auto node = std::make_unique<Node>(kind, form.canvas(), area);
    node->rect = rect;
    return node;
}

// Sets one look of a drawn control, and repaints it.
template <typename T, typename V>
void repaintWith(Node& n, T Node::*member, V value) {
    // The value is stored before invalidating, so the repaint draws the new look; no equality
    // check is made here, so equal values still repaint.
    n.*member = value;
    n.canvas.invalidateNode(n);
}

// The old rectangle is invalidated before the move and the new one after it, so both where the
// control was and where it now is get repainted; an unchanged rectangle returns before any
// repaint.
void moveTo(Node& n, const Rect& rect) {
    if (n.rect == rect) return;
    n.canvas.invalidateNode(n);
    n.rect = rect;
    n.canvas.invalidateNode(n);
    n.canvas.placeNative(n);
}

// A native widget is re-placed with the new font before the drawn area is repainted.
void setFontOf(Node& n, const Font& font) {
    n.font = font;
    n.canvas.placeNative(n);
    n.canvas.invalidateNode(n);
}

}  // namespace

// --- Control ---

Control::Control(Form& form, Node& node) : form_(form), node_(node) {}

Control::~Control() = default;

bool Control::visible() const { return node_.visible; }

void Control::setVisible(bool visible) {
    Node& n = node_;
    if (n.visible == visible) return;
    n.visible = visible;
    // A picture made while shown goes when hidden, and is made again at the next paint.
    if (!visible && n.makePicture) n.surface = Surface();
    // The canvas is given the new visibility first; repaint and native placement follow.
    n.canvas.prepare(n);
    n.canvas.invalidateNode(n);
    n.canvas.placeNative(n);
}

int Control::left() const { return node_.rect.left(); }
int Control::top() const { return node_.rect.top(); }
int Control::width() const { return node_.rect.width(); }
int Control::height() const { return node_.rect.height(); }

void Control::setLeft(int left) {
    // Only the left edge changes, so Rect(0,5,30,20) with setLeft(10) becomes Rect(10,5,30,20).
    moveTo(node_, Rect(left, node_.rect.top(), node_.rect.width(), node_.rect.height()));
}

void Control::setTop(int top) {
    moveTo(node_, Rect(node_.rect.left(), top, node_.rect.width(), node_.rect.height()));
}

Rect Control::rect() const { return node_.rect; }

void Control::setCursor(const Cursor& cursor) { node_.cursor = cursor; }

void Control::raise() { node_.canvas.restack(node_, true); }
void Control::lower() { node_.canvas.restack(node_, false); }

void Control::setTabIndex(int index) {
    // The index is stored before the form reorders, so applyTabOrder sees it; -1 stays the mark of
    // a control without an index.
    tabIndex_ = index;
    form_.applyTabOrder();
}

// --- Container ---

PictureBox& Container::addPictureBox(int left, int top, Picture picture, Border border) {
    // The box is the picture plus the border on both sides, so a 100x50 picture with a Sunken
    // border (2) gives a 104x54 box.
    const int b = borderWidth(border);
    auto node = makeNode(Kind::PictureBox, form_, area_,
                         Rect(left, top, picture.width() + 2 * b, picture.height() + 2 * b));
    node->border = b;
    node->boxBorder = border;
    node->surface = Surface(std::move(picture));
    // The box's own area names it as owner, so controls added to this box are placed in it.
    node->area.owner = node.get();
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<PictureBox>(form_, n));
}

PictureBox& Container::addPictureBox(int left, int top, Size size, std::function<Picture()> picture,
                                     Border border) {
    const int b = borderWidth(border);
    auto node = makeNode(Kind::PictureBox, form_, area_,
                         Rect(left, top, size.width + 2 * b, size.height + 2 * b));
    node->border = b;
    node->boxBorder = border;
    // No picture is made here; only the maker is kept, and the surface is filled at paint time.
    node->makePicture = std::move(picture);
    node->area.owner = node.get();
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<PictureBox>(form_, n));
}

PictureBox& Container::addPictureBox(const Rect& rect, Color backColor, Border border) {
    const int b = borderWidth(border);
    // The inner picture is clamped at zero, so a 3-pixel-wide rect with a Sunken border gives a
    // 0-wide picture and a box 4 pixels wide.
    Picture picture(std::max(0, rect.width() - 2 * b), std::max(0, rect.height() - 2 * b),
                    backColor.pixel());
    return addPictureBox(rect.left(), rect.top(), std::move(picture), border);
}

Label& Container::addLabel(const Rect& rect, const Text& caption) {
    auto node = makeNode(Kind::Label, form_, area_, rect);
    node->caption = caption;
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<Label>(form_, n));
}

TextBox& Container::addTextBox(const Rect& rect) {
    auto node = makeNode(Kind::TextBox, form_, area_, rect);
    node->textBox = form_.canvas().window().createTextBox();
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<TextBox>(form_, n));
}

CommandButton& Container::addCommandButton(const Rect& rect, const Text& caption) {
    auto node = makeNode(Kind::Button, form_, area_, rect);
    node->button = form_.canvas().window().createButton(caption);
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<CommandButton>(form_, n));
}

GroupFrame& Container::addGroupFrame(const Rect& rect, Color backColor, FrameBorder border) {
    auto node = makeNode(Kind::GroupFrame, form_, area_, rect);
    node->backColor = backColor;
    node->frameBorder = border;
    node->area.owner = node.get();
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<GroupFrame>(form_, n));
}

Shape& Container::addShape(const Rect& rect) {
    auto node = makeNode(Kind::Shape, form_, area_, rect);
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<Shape>(form_, n));
}

Line& Container::addLine(int x1, int y1, int x2, int y2) {
    // The box spans both end points inclusively: (10,5) to (4,8) gives Rect(4,5,7,4), with from
    // (6,0) and to (0,3) relative to it.
    const Rect box(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                   std::abs(y2 - y1) + 1);
    auto node = makeNode(Kind::Line, form_, area_, box);
    node->from = Point{x1 - box.left(), y1 - box.top()};
    node->to = Point{x2 - box.left(), y2 - box.top()};
    Node& n = form_.canvas().add(std::move(node));
    return form_.adopt(std::make_unique<Line>(form_, n));
}

// --- PictureBox ---

PictureBox::PictureBox(Form& form, Node& node)
    : Control(form, node), Container(form, node.area), surface_(&node.surface) {}

void PictureBox::refresh() {
    // The screen already shows the rest of the surface; a hidden box is
    // painted whole when it is shown again.
    const ChangeList changes = surface_->takeChanges();
    Node& n = node();
    Canvas& canvas = n.canvas;
    // The changes are taken before this return, so nothing changed, a hidden box or a hidden
    // window all leave the screen untouched.
    if (changes.empty() || !canvas.shown(n) || !canvas.window().isVisible()) return;
    // One rectangle around them all: the parts lie close together (where the
    // runner was and is).
    const Point at = canvas.origin(n.area);
    // The box's inner rectangle is placed at its area's origin on the canvas and cut to its
    // visible part. The change bounds are shifted by the same origin and clipped to that before
    // the immediate repaint.
    const Rect inner = Rect(at, n.innerRect().size()).intersected(canvas.visibleRect(n));
    canvas.repaintNow(changes.bounds().translated(at.x, at.y).intersected(inner));
}

// --- Label ---

Label::Label(Form& form, Node& node) : Control(form, node) {}

void Label::setCaption(const Text& caption) {
    // An equal caption skips the repaint.
    if (node().caption == caption) return;
    repaintWith(node(), &Node::caption, caption);
}

Text Label::caption() const { return node().caption; }

void Label::setFont(const Font& font) { setFontOf(node(), font); }

void Label::setForeColor(Color color) { repaintWith(node(), &Node::foreColor, color); }

void Label::setAlignment(TextAlign align) { repaintWith(node(), &Node::align, align); }

void Label::setFitOnOneLine(double least, int sideInset) {
    // The inset is stored first so the single repaint uses both new values.
    node().fitInset = sideInset;
    repaintWith(node(), &Node::fitLeast, least);
}

double Label::fitFactor(const Text& caption) const {
    const Node& n = node();
    // Without a font of its own the label measures with the canvas's default font, at style scale
    // 1, in a box narrowed by the inset on both sides: a 200-wide label with inset 10 measures in
    // 180.
    const Font font = n.font.value_or(n.canvas.defaultFont());
    const Size box{n.rect.width() - 2 * n.fitInset, n.rect.height()};
    return oneLineFactor(caption, n.canvas.textStyle(font, 1), box, 0);
}

// The handler is kept on the node; setting another replaces it.
void Label::onClick(std::function<void()> handler) { node().click = std::move(handler); }

void Label::onMouseDown(std::function<void(const MouseEvent&)> handler) {
    node().mouseDown = std::move(handler);
}

// --- TextBox ---

TextBox::TextBox(Form& form, Node& node) : Control(form, node) {}

Text TextBox::text() const { return node().textBox->text(); }

void TextBox::setText(const Text& text) { node().textBox->setText(text); }

void TextBox::onPaste(std::function<bool(const Text&)> handler) {
    // An error in the handler leaves the paste to the box.
    node().textBox->onPaste([handler = std::move(handler)](const Text& text) {
        // An empty handler leaves taken false, so the box pastes as usual.
        bool taken = false;
        core::runHandler([&] { taken = handler && handler(text); });
        return taken;
    });
}

void TextBox::setFont(const Font& font) { setFontOf(node(), font); }

void TextBox::setThinBorder(bool on) { node().textBox->setThinBorder(on); }

void TextBox::setSunkenEdge(bool on) { node().textBox->setSunkenEdge(on); }

// --- CommandButton ---

CommandButton::CommandButton(Form& form, Node& node) : Control(form, node) {}

void CommandButton::setCaption(const Text& caption) { node().button->setCaption(caption); }

Text CommandButton::caption() const { return node().button->caption(); }

void CommandButton::setFont(const Font& font) { setFontOf(node(), font); }

void CommandButton::onClick(std::function<void()> handler) {
    // Each click goes through core::runHandler rather than calling the handler directly.
    node().button->onClick([handler = std::move(handler)] { core::runHandler(handler); });
}

// --- GroupFrame, Shape, Line ---

GroupFrame::GroupFrame(Form& form, Node& node) : Control(form, node), Container(form, node.area) {}

Shape::Shape(Form& form, Node& node) : Control(form, node) {}

void Shape::setFillColor(Color color) { repaintWith(node(), &Node::fillColor, color); }

void Shape::setBorderColor(Color color) { repaintWith(node(), &Node::borderColor, color); }

void Shape::setBorderWidth(int width) { repaintWith(node(), &Node::borderWidth, width); }

Line::Line(Form& form, Node& node) : Control(form, node) {}

void Line::setColor(Color color) { repaintWith(node(), &Node::lineColor, color); }

}  // namespace tk
