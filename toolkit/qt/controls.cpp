/*
 * Builds the toolkit's controls on Qt widgets. Each Container add method creates a widget under
 * the container's area widget, sets its geometry, shows it, and passes a wrapper to the form's
 * adopt, which returns the reference handed back to the caller. Wrappers keep the widget as an
 * untyped native pointer and cast it back to its widget class on each call. Setters that change a
 * field the widget paints itself then call update, so the new value shows at the next repaint.
 */
#include "toolkit/controls.h"

#include <QRegion>

#include <algorithm>

#include "toolkit/form.h"
#include "toolkit/qt/native.h"
#include "toolkit/qt/widgets.h"

namespace tk {

using qt::toQColor;
using qt::toQRect;
using qt::toQString;
using qt::toText;

namespace {

// Every native pointer held here was made by one of the add methods, so this cast is valid.
QWidget* widgetOf(void* native) { return static_cast<QWidget*>(native); }

// New controls start shown (inside a hidden window until it is shown).
template <class W>
W* place(W* widget, const QRect& rect) {
    widget->setGeometry(rect);
    widget->show();
    // Only widgets that qt::isDrawn accepts are restacked by raiseInKind when created. Others keep
    // their creation order.
    if (qt::isDrawn(widget)) qt::raiseInKind(widget);
    return widget;
}

}  // namespace

// --- Control ---

Control::Control(Form& form, void* native) : form_(form), native_(native) {}

Control::~Control() = default;

// isHidden reads the control's own flag, so a control inside a hidden window still counts as
// visible.
bool Control::visible() const { return !widgetOf(native_)->isHidden(); }
void Control::setVisible(bool visible) { widgetOf(native_)->setVisible(visible); }
int Control::left() const { return widgetOf(native_)->x(); }
int Control::top() const { return widgetOf(native_)->y(); }
int Control::width() const { return widgetOf(native_)->width(); }
int Control::height() const { return widgetOf(native_)->height(); }
// move needs both coordinates, so the one not being set is read back from the widget.
void Control::setLeft(int left) { widgetOf(native_)->move(left, widgetOf(native_)->y()); }
void Control::setTop(int top) { widgetOf(native_)->move(widgetOf(native_)->x(), top); }
Rect Control::rect() const { return qt::toRect(widgetOf(native_)->geometry()); }
void Control::setCursor(const Cursor& cursor) {
    widgetOf(native_)->setCursor(qt::nativeCursor(cursor));
}
void Control::raise() { qt::raiseInKind(widgetOf(native_)); }
void Control::lower() { qt::lowerInKind(widgetOf(native_)); }

// Each call makes the form rebuild its whole tab order from the stored indexes.
void Control::setTabIndex(int index) {
    tabIndex_ = index;
    form_.applyTabOrder();
}

// --- Container ---

PictureBox& Container::addPictureBox(int left, int top, Picture picture, Border border) {
    auto* w = new qt::PictureBoxWidget(widgetOf(area_), std::move(picture), border);
    // The widget sizes itself from the picture and border, so only the position is taken from the
    // caller.
    place(w, QRect(QPoint(left, top), w->size()));
    // The wrapper gets both the outer widget and the inner one, which is the area for child
    // controls, along with the surface it paints from.
    return form_.adopt(std::make_unique<PictureBox>(form_, w, w->inner(), w->surface()));
}

PictureBox& Container::addPictureBox(int left, int top, Size size, std::function<Picture()> picture,
                                     Border border) {
    auto* w =
        new qt::PictureBoxWidget(widgetOf(area_), qt::toQSize(size), std::move(picture), border);
    place(w, QRect(QPoint(left, top), w->size()));
    return form_.adopt(std::make_unique<PictureBox>(form_, w, w->inner(), w->surface()));
}

PictureBox& Container::addPictureBox(const Rect& rect, Color backColor, Border border) {
    // The picture is the rect less the border on each side. A 100x50 rect with a 2-pixel border
    // gives 96x46, and std::max keeps a tiny rect from going negative.
    const int b = borderWidth(border);
    Picture picture(std::max(0, rect.width() - 2 * b), std::max(0, rect.height() - 2 * b),
                    backColor.pixel());
    return addPictureBox(rect.left(), rect.top(), std::move(picture), border);
}

Label& Container::addLabel(const Rect& rect, const Text& caption) {
    auto* w = place(new qt::LabelWidget(widgetOf(area_)), toQRect(rect));
    w->caption = toQString(caption);
    return form_.adopt(std::make_unique<Label>(form_, w));
}

TextBox& Container::addTextBox(const Rect& rect) {
    auto* w = place(new qt::TextBoxWidget(widgetOf(area_)), toQRect(rect));
    return form_.adopt(std::make_unique<TextBox>(form_, w));
}

CommandButton& Container::addCommandButton(const Rect& rect, const Text& caption) {
    auto* w = place(new qt::ButtonWidget(widgetOf(area_)), toQRect(rect));
    w->setText(toQString(caption));
    return form_.adopt(std::make_unique<CommandButton>(form_, w));
}

GroupFrame& Container::addGroupFrame(const Rect& rect, Color backColor, FrameBorder border) {
    auto* w = place(new qt::GroupFrameWidget(widgetOf(area_), toQColor(backColor), border),
                    toQRect(rect));
    return form_.adopt(std::make_unique<GroupFrame>(form_, w));
}

Shape& Container::addShape(const Rect& rect) {
    auto* w = place(new qt::ShapeWidget(widgetOf(area_)), toQRect(rect));
    return form_.adopt(std::make_unique<Shape>(form_, w));
}

Line& Container::addLine(int x1, int y1, int x2, int y2) {
    // The box spans both ends inclusively. A line from (10,40) to (30,20) gives a box from (10,20)
    // to (30,40), 21 pixels each way, and the widget gets the ends (0,20) and (20,0).
    const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                            QPoint(std::max(x1, x2), std::max(y1, y2)));
    auto* w = new qt::LineWidget(widgetOf(area_), QPoint(x1, y1) - box.topLeft(),
                                 QPoint(x2, y2) - box.topLeft());
    place(w, box);
    return form_.adopt(std::make_unique<Line>(form_, w));
}

// --- PictureBox ---

PictureBox::PictureBox(Form& form, void* outer, void* inner, Surface* surface)
    : Control(form, outer), Container(form, inner), surface_(surface) {}

void PictureBox::refresh() {
    // The screen already shows the rest of the surface; a hidden box is
    // painted whole when it is shown again.
    const ChangeList changes = surface_->takeChanges();
    QWidget* inner = widgetOf(area());
    if (!inner->isVisible() || changes.empty()) return;
    // One rectangle around them all: the parts lie close together (where the
    // runner was and is), and a plain rectangle takes Qt's fastest copy.
    inner->repaint(toQRect(changes.bounds()));
}

// --- Label ---

namespace {
// These casts assume that the native pointer was made by the matching add method.
qt::LabelWidget* label(void* w) { return static_cast<qt::LabelWidget*>(widgetOf(w)); }
qt::TextBoxWidget* textBox(void* w) { return static_cast<qt::TextBoxWidget*>(widgetOf(w)); }
qt::ButtonWidget* button(void* w) { return static_cast<qt::ButtonWidget*>(widgetOf(w)); }
qt::ShapeWidget* shape(void* w) { return static_cast<qt::ShapeWidget*>(widgetOf(w)); }
}  // namespace

Label::Label(Form& form, void* native) : Control(form, native) {}

void Label::setCaption(const Text& caption) {
    // The caption is a plain field that the widget paints, so it needs an explicit update.
    label(native())->caption = toQString(caption);
    widgetOf(native())->update();
}

Text Label::caption() const { return toText(label(native())->caption); }

void Label::setFont(const Font& font) {
    widgetOf(native())->setFont(qt::resolveFont(font));
    widgetOf(native())->update();
}

void Label::setForeColor(Color color) {
    label(native())->foreColor = toQColor(color);
    widgetOf(native())->update();
}

void Label::setAlignment(TextAlign align) {
    // Every alignment other than Left is drawn centred.
    label(native())->alignment = align == TextAlign::Left ? Qt::AlignLeft : Qt::AlignHCenter;
    widgetOf(native())->update();
}

void Label::onClick(std::function<void()> handler) {
    label(native())->clickHandler = std::move(handler);
}

void Label::onMouseDown(std::function<void(const MouseEvent&)> handler) {
    label(native())->mouseDownHandler = std::move(handler);
}

// --- TextBox ---

TextBox::TextBox(Form& form, void* native) : Control(form, native) {}

Text TextBox::text() const {
    // Text still being composed in the input method is committed first, so it is included in what
    // is returned.
    textBox(native())->commitComposition();
    return toText(textBox(native())->text());
}

void TextBox::setText(const Text& text) { textBox(native())->setText(toQString(text)); }
// The handler gets the pasted text, and its bool result is handed to the widget.
void TextBox::onPaste(std::function<bool(const Text&)> handler) {
    textBox(native())->pasteHandler = std::move(handler);
}
void TextBox::setFont(const Font& font) { widgetOf(native())->setFont(qt::resolveFont(font)); }
void TextBox::setThinBorder(bool on) { textBox(native())->setThinBorder(on); }

// The sunken edge maps onto the widget's own frame flag.
void TextBox::setSunkenEdge(bool on) { textBox(native())->setFrame(on); }

// --- CommandButton ---

CommandButton::CommandButton(Form& form, void* native) : Control(form, native) {}

void CommandButton::setCaption(const Text& caption) {
    button(native())->setText(toQString(caption));
}
Text CommandButton::caption() const { return toText(button(native())->text()); }
void CommandButton::setFont(const Font& font) {
    widgetOf(native())->setFont(qt::resolveFont(font));
}

void CommandButton::onClick(std::function<void()> handler) {
    button(native())->clickHandler = std::move(handler);
}

// --- GroupFrame, Shape, Line ---

GroupFrame::GroupFrame(Form& form, void* native) : Control(form, native), Container(form, native) {}

Shape::Shape(Form& form, void* native) : Control(form, native) {}

void Shape::setFillColor(Color color) {
    // The fill and border setters only store the value and schedule a repaint. The shape is drawn
    // from these fields.
    shape(native())->fillColor = toQColor(color);
    widgetOf(native())->update();
}

void Shape::setBorderColor(Color color) {
    shape(native())->borderColor = toQColor(color);
    widgetOf(native())->update();
}

void Shape::setBorderWidth(int width) {
    shape(native())->borderWidth = width;
    widgetOf(native())->update();
}

Line::Line(Form& form, void* native) : Control(form, native) {}

void Line::setColor(Color color) {
    // The colour is stored on the widget, and update repaints the line with it.
    static_cast<qt::LineWidget*>(widgetOf(native()))->color = toQColor(color);
    widgetOf(native())->update();
}

}  // namespace tk
