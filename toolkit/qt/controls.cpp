#include "toolkit/controls.h"

#include <QRegion>

#include <algorithm>

#include "toolkit/form.h"
#include "toolkit/qt/widgets.h"

namespace tk {

namespace {

// New controls start shown (inside a hidden window until it is shown).
template <class W>
W* place(W* widget, const QRect& rect) {
    widget->setGeometry(rect);
    widget->show();
    if (qt::isDrawn(widget)) qt::raiseInKind(widget);
    return widget;
}

}  // namespace

// --- Control ---

Control::Control(Form& form, QWidget* widget) : form_(form), widget_(widget) {}

Control::~Control() = default;

bool Control::visible() const { return !widget_->isHidden(); }
void Control::setVisible(bool visible) { widget_->setVisible(visible); }
int Control::left() const { return widget_->x(); }
int Control::top() const { return widget_->y(); }
int Control::width() const { return widget_->width(); }
int Control::height() const { return widget_->height(); }
void Control::setLeft(int left) { widget_->move(left, widget_->y()); }
void Control::setTop(int top) { widget_->move(widget_->x(), top); }
QRect Control::rect() const { return widget_->geometry(); }
void Control::setCursor(const QCursor& cursor) { widget_->setCursor(cursor); }
void Control::raise() { qt::raiseInKind(widget_); }
void Control::lower() { qt::lowerInKind(widget_); }

void Control::setTabIndex(int index) {
    tabIndex_ = index;
    form_.applyTabOrder();
}

// --- Container ---

PictureBox& Container::addPictureBox(int left, int top, const QImage& picture, Border border) {
    auto* w = new qt::PictureBoxWidget(area_, picture, border);
    place(w, QRect(QPoint(left, top), w->size()));
    return form_.adopt(std::make_unique<PictureBox>(form_, w, w->inner(), w->surface()));
}

PictureBox& Container::addPictureBox(int left, int top, QSize size, std::function<QImage()> picture,
                                     Border border) {
    auto* w = new qt::PictureBoxWidget(area_, size, std::move(picture), border);
    place(w, QRect(QPoint(left, top), w->size()));
    return form_.adopt(std::make_unique<PictureBox>(form_, w, w->inner(), w->surface()));
}

PictureBox& Container::addPictureBox(const QRect& rect, const QColor& backColor, Border border) {
    const int b = qt::PictureBoxWidget::borderWidth(border);
    QImage picture(std::max(0, rect.width() - 2 * b), std::max(0, rect.height() - 2 * b),
                   QImage::Format_RGB32);
    picture.fill(backColor);
    return addPictureBox(rect.left(), rect.top(), picture, border);
}

Label& Container::addLabel(const QRect& rect, const QString& caption) {
    auto* w = place(new qt::LabelWidget(area_), rect);
    w->caption = caption;
    return form_.adopt(std::make_unique<Label>(form_, w));
}

TextBox& Container::addTextBox(const QRect& rect) {
    auto* w = place(new qt::TextBoxWidget(area_), rect);
    return form_.adopt(std::make_unique<TextBox>(form_, w));
}

CommandButton& Container::addCommandButton(const QRect& rect, const QString& caption) {
    auto* w = place(new qt::ButtonWidget(area_), rect);
    w->setText(caption);
    return form_.adopt(std::make_unique<CommandButton>(form_, w));
}

GroupFrame& Container::addGroupFrame(const QRect& rect, const QColor& backColor,
                                     FrameBorder border) {
    auto* w = place(new qt::GroupFrameWidget(area_, backColor, border), rect);
    return form_.adopt(std::make_unique<GroupFrame>(form_, w));
}

Shape& Container::addShape(const QRect& rect) {
    auto* w = place(new qt::ShapeWidget(area_), rect);
    return form_.adopt(std::make_unique<Shape>(form_, w));
}

Line& Container::addLine(int x1, int y1, int x2, int y2) {
    const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                            QPoint(std::max(x1, x2), std::max(y1, y2)));
    auto* w =
        new qt::LineWidget(area_, QPoint(x1, y1) - box.topLeft(), QPoint(x2, y2) - box.topLeft());
    place(w, box);
    return form_.adopt(std::make_unique<Line>(form_, w));
}

// --- PictureBox ---

PictureBox::PictureBox(Form& form, QWidget* outer, QWidget* inner, Surface* surface)
    : Control(form, outer), Container(form, inner), surface_(surface) {}

void PictureBox::refresh() {
    // The screen already shows the rest of the surface; a hidden box is
    // painted whole when it is shown again.
    const ChangeList changes = surface_->takeChanges();
    QWidget* inner = area();
    if (!inner->isVisible() || changes.empty()) return;
    // One rectangle around them all: the parts lie close together (where the
    // runner was and is), and a plain rectangle takes Qt's fastest copy.
    QRect all;
    for (const QRect& r : changes) all |= r;
    inner->repaint(all);
}

// --- Label ---

namespace {
qt::LabelWidget* label(QWidget* w) { return static_cast<qt::LabelWidget*>(w); }
qt::TextBoxWidget* textBox(QWidget* w) { return static_cast<qt::TextBoxWidget*>(w); }
qt::ButtonWidget* button(QWidget* w) { return static_cast<qt::ButtonWidget*>(w); }
qt::ShapeWidget* shape(QWidget* w) { return static_cast<qt::ShapeWidget*>(w); }
}  // namespace

Label::Label(Form& form, QWidget* widget) : Control(form, widget) {}

void Label::setCaption(const QString& caption) {
    label(widget())->caption = caption;
    widget()->update();
}

QString Label::caption() const { return label(widget())->caption; }

void Label::setFont(const Font& font) {
    widget()->setFont(resolveFont(font));
    widget()->update();
}

void Label::setForeColor(const QColor& color) {
    label(widget())->foreColor = color;
    widget()->update();
}

void Label::setAlignment(TextAlign align) {
    label(widget())->alignment = align == TextAlign::Left ? Qt::AlignLeft : Qt::AlignHCenter;
    widget()->update();
}

void Label::onClick(std::function<void()> handler) {
    label(widget())->clickHandler = std::move(handler);
}

void Label::onMouseDown(std::function<void(const MouseEvent&)> handler) {
    label(widget())->mouseDownHandler = std::move(handler);
}

// --- TextBox ---

TextBox::TextBox(Form& form, QWidget* widget) : Control(form, widget) {}

QString TextBox::text() const {
    textBox(widget())->commitComposition();
    return textBox(widget())->text();
}

void TextBox::setText(const QString& text) { textBox(widget())->setText(text); }
void TextBox::setFont(const Font& font) { widget()->setFont(resolveFont(font)); }
void TextBox::setThinBorder(bool on) { textBox(widget())->setThinBorder(on); }

// --- CommandButton ---

CommandButton::CommandButton(Form& form, QWidget* widget) : Control(form, widget) {}

void CommandButton::setCaption(const QString& caption) { button(widget())->setText(caption); }
QString CommandButton::caption() const { return button(widget())->text(); }
void CommandButton::setFont(const Font& font) { widget()->setFont(resolveFont(font)); }

void CommandButton::onClick(std::function<void()> handler) {
    button(widget())->clickHandler = std::move(handler);
}

// --- GroupFrame, Shape, Line ---

GroupFrame::GroupFrame(Form& form, QWidget* widget)
    : Control(form, widget), Container(form, widget) {}

Shape::Shape(Form& form, QWidget* widget) : Control(form, widget) {}

void Shape::setFillColor(const QColor& color) {
    shape(widget())->fillColor = color;
    widget()->update();
}

void Shape::setBorderColor(const QColor& color) {
    shape(widget())->borderColor = color;
    widget()->update();
}

void Shape::setBorderWidth(int width) {
    shape(widget())->borderWidth = width;
    widget()->update();
}

Line::Line(Form& form, QWidget* widget) : Control(form, widget) {}

void Line::setColor(const QColor& color) {
    static_cast<qt::LineWidget*>(widget())->color = color;
    widget()->update();
}

}  // namespace tk
