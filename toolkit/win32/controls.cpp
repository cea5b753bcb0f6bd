/*
 * Builds the form's controls as nodes held by the form's window. Each add method makes a node with
 * makeNode, fills in its look, hands it to the window's add, and lets the form adopt a control
 * object that keeps only pointers into that node. Labels, shapes, lines, frames and picture boxes
 * are drawn by the form, so their setters change a node field and invalidate the node. Text boxes
 * and command buttons are system child windows whose text lives in the window itself. Moving or
 * hiding a control also places every windowed descendant reached through its area, so child
 * windows follow their container.
 */
#include "toolkit/controls.h"

#include <algorithm>
#include <optional>

#include "toolkit/form.h"
#include "toolkit/win32/gui.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <imm.h>

namespace tk {

using win32::Area;
using win32::FormWindow;
using win32::Kind;
using win32::Node;

namespace {

// Control objects keep their node as an untyped pointer, and this casts it back. The pointer
// passed must really be a Node; for areaOf it must really be an Area.
Node& nodeOf(void* native) { return *static_cast<Node*>(native); }
Area& areaOf(void* area) { return *static_cast<Area*>(area); }
FormWindow& windowOf(Form& form) {
    // The form's window keeps its FormWindow in the window's user data, so the form must already
    // have a window that holds it.
    return *reinterpret_cast<FormWindow*>(
        GetWindowLongPtrW(static_cast<HWND>(form.native()), GWLP_USERDATA));
}

std::unique_ptr<Node> makeNode(Kind kind, Form& form, void* area, const Rect& rect) {
    auto node = std::make_unique<Node>(kind, windowOf(form), areaOf(area));
    // Only the rectangle is set here; each add method fills in the rest before handing the node to
    // the window.
    node->rect = rect;
    return node;
}

// A system control (EDIT, BUTTON) as a child of the form's window.
HWND createChild(Node& node, const wchar_t* className, DWORD style, DWORD exStyle,
                 const wchar_t* text) {
    // Each system control gets its own command id from the window, passed as the child's menu
    // handle. The window is created at 0,0 with the node's size.
    node.commandId = node.window.takeCommandId();
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0,
                           node.rect.width(), node.rect.height(), node.window.hwnd(),
                           reinterpret_cast<HMENU>(INT_PTR(node.commandId)),
                           GetModuleHandleW(nullptr), nullptr);
}

// Sets one look of a node drawn by the form, and repaints it.
template <typename T, typename V>
void repaintWith(void* native, T Node::*member, V value) {
    Node& n = nodeOf(native);
    // Any Node member whose type accepts V can be set this way. The node is invalidated even when
    // the value did not change.
    n.*member = value;
    n.window.invalidateNode(n);
}

// Turns one style bit of a system control on or off; the frame is drawn anew.
void setStyleBit(HWND hwnd, int which, LONG_PTR bit, bool on) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd, which);
    SetWindowLongPtrW(hwnd, which, on ? (style | bit) : (style & ~bit));
    // SWP_FRAMECHANGED makes the system take up the changed border style, so the new frame shows
    // at once.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The clipboard's text, or none when it holds no text or cannot be opened.
std::optional<Text> clipboardText(HWND owner) {
    // Opening fails while another program holds the clipboard; that gives no text at all, not an
    // empty text.
    if (!OpenClipboard(owner)) return std::nullopt;
    std::optional<Text> text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
            // Text is built from the chars before GlobalUnlock, while the locked pointer is still
            // valid.
            text = Text(chars);
            GlobalUnlock(data);
        }
    }
    // The clipboard is closed on every path after a successful open, whether or not text was
    // found.
    CloseClipboard();
    return text;
}

// Shift+Insert with no other modifier: the older paste key.
bool isShiftInsert(UINT message, WPARAM wParam) {
    // GetKeyState is negative while a key is down, so Shift must be down and Ctrl and Alt up.
    // Shift+Ctrl+Insert, for one, goes on to the default procedure untouched.
    return message == WM_KEYDOWN && wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 &&
           GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

// A text box's own window procedure in front of the system's: WM_PASTE is
// what Ctrl+V and the box's menu send. Wine's edit control pastes
// Shift+Insert by itself, without the message: the box sends it instead.
LRESULT CALLBACK textBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                             DWORD_PTR data) {
    if (isShiftInsert(message, wParam)) {
        // The key becomes a WM_PASTE sent to this same procedure, so both paste keys reach the
        // handler below, and the keystroke is not passed on.
        SendMessageW(hwnd, WM_PASTE, 0, 0);
        return 0;
    }
    if (message == WM_PASTE) {
        // data is the node pointer given to SetWindowSubclass in addTextBox, so the node must live
        // as long as the box's window.
        const Node& node = *reinterpret_cast<const Node*>(data);
        // A read-only box skips the handler, and the message goes to the default procedure.
        const bool readOnly = (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) != 0;
        if (node.paste && !readOnly) {
            if (const std::optional<Text> text = clipboardText(hwnd)) {
                bool taken = false;
                // The handler is copied before it runs, so it may replace node.paste through
                // onPaste without destroying the function it is running in.
                const auto handler = node.paste;
                win32::runHandler([&] { taken = handler(*text); });
                // True means the handler dealt with the text and the edit's own paste is skipped.
                // False, or no text on the clipboard, lets the system paste as usual.
                if (taken) return 0;
            }
        }
    } else if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the last message a window gets, so the subclass is removed here, as the
        // window goes.
        RemoveWindowSubclass(hwnd, textBoxProc, id);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

Text windowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(std::size_t(length) + 1, L'\0');
    // The extra character leaves room for the terminating null. The result is sized by copied
    // rather than length, since the text can be shorter than reported. A failure's 0 gives an
    // empty text.
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    return win32::toText(text.data(), std::size_t(std::max(copied, 0)));
}

void setFontOf(Node& node, const Font& font) {
    // The node holds the new font in place of its old one. System controls get WM_SETFONT with
    // redraw on, and the node is invalidated for form-drawn controls.
    node.font.reset(win32::createFont(font));
    if (node.hwnd) SendMessageW(node.hwnd, WM_SETFONT, WPARAM(node.font.handle), TRUE);
    node.window.invalidateNode(node);
}

// The child windows inside a container follow its place and visibility.
void placeChildren(Node& node) {
    // The recursion walks every nested area, so windows inside a frame inside a picture box are
    // placed as well.
    for (Node* child : node.area.windowed) {
        if (child->hwnd) node.window.placeChildWindow(*child);
        placeChildren(*child);
    }
}

}  // namespace

// --- Control ---

Control::Control(Form& form, void* native) : form_(form), native_(native) {}

Control::~Control() = default;

bool Control::visible() const { return nodeOf(native_).visible; }

void Control::setVisible(bool visible) {
    Node& n = nodeOf(native_);
    // Setting the same visibility again does nothing: no repaint and no placing.
    if (n.visible == visible) return;
    n.visible = visible;
    // A picture made while shown goes when hidden, and is made again at the next paint.
    if (!visible && n.makePicture) n.surface = Surface();
    n.window.invalidateNode(n);
    // The node's own area is repainted first; then its window and every windowed descendant are
    // placed anew.
    if (n.hwnd) n.window.placeChildWindow(n);
    placeChildren(n);
}

int Control::left() const { return nodeOf(native_).rect.left(); }
int Control::top() const { return nodeOf(native_).rect.top(); }
int Control::width() const { return nodeOf(native_).rect.width(); }
int Control::height() const { return nodeOf(native_).rect.height(); }

void Control::setLeft(int left) {
    Node& n = nodeOf(native_);
    if (n.rect.left() == left) return;
    // The old rectangle is invalidated before the move and the new one after, so both the place it
    // leaves and the place it takes are repainted.
    n.window.invalidateNode(n);
    n.rect = Rect(left, n.rect.top(), n.rect.width(), n.rect.height());
    n.window.invalidateNode(n);
    n.window.placeChildWindow(n);
    placeChildren(n);
}

void Control::setTop(int top) {
    Node& n = nodeOf(native_);
    if (n.rect.top() == top) return;
    // Same order as setLeft: old place, new place, then the child windows.
    n.window.invalidateNode(n);
    n.rect = Rect(n.rect.left(), top, n.rect.width(), n.rect.height());
    n.window.invalidateNode(n);
    n.window.placeChildWindow(n);
    placeChildren(n);
}

Rect Control::rect() const { return nodeOf(native_).rect; }

void Control::setCursor(const Cursor& cursor) { nodeOf(native_).cursor = cursor; }

void Control::raise() { nodeOf(native_).window.restack(nodeOf(native_), true); }
void Control::lower() { nodeOf(native_).window.restack(nodeOf(native_), false); }

void Control::setTabIndex(int index) {
    tabIndex_ = index;
    // The form reapplies the whole tab order after each change of index.
    form_.applyTabOrder();
}

// --- Container ---

PictureBox& Container::addPictureBox(int left, int top, Picture picture, Border border) {
    const int b = borderWidth(border);
    auto node = makeNode(Kind::PictureBox, form_, area_,
                         Rect(left, top, picture.width() + 2 * b, picture.height() + 2 * b));
    node->border = b;
    node->boxBorder = border;
    node->surface = Surface(std::move(picture));
    // area.owner links the box's inner area back to its node, which lets controls be added into
    // the PictureBox.
    node->area.owner = node.get();
    Node& n = windowOf(form_).add(std::move(node));
    // The control keeps the node's address, its area and its surface. The node must therefore stay
    // where add put it for as long as the control exists.
    return form_.adopt(std::make_unique<PictureBox>(form_, &n, &n.area, &n.surface));
}

PictureBox& Container::addPictureBox(int left, int top, Size size, std::function<Picture()> picture,
                                     Border border) {
    const int b = borderWidth(border);
    auto node = makeNode(Kind::PictureBox, form_, area_,
                         Rect(left, top, size.width + 2 * b, size.height + 2 * b));
    node->border = b;
    node->boxBorder = border;
    // There is no surface yet: the function makes the picture when the box is painted, and again
    // after the box has been hidden and shown.
    node->makePicture = std::move(picture);
    node->area.owner = node.get();
    Node& n = windowOf(form_).add(std::move(node));
    return form_.adopt(std::make_unique<PictureBox>(form_, &n, &n.area, &n.surface));
}

PictureBox& Container::addPictureBox(const Rect& rect, Color backColor, Border border) {
    const int b = borderWidth(border);
    // This is the reverse of the sizing above. Zero is the floor, so a rect smaller than two
    // borders gives an empty picture instead of a negative size.
    Picture picture(std::max(0, rect.width() - 2 * b), std::max(0, rect.height() - 2 * b),
                    backColor.pixel());
    return addPictureBox(rect.left(), rect.top(), std::move(picture), border);
}

Label& Container::addLabel(const Rect& rect, const Text& caption) {
    auto node = makeNode(Kind::Label, form_, area_, rect);
    node->caption = caption;
    Node& n = windowOf(form_).add(std::move(node));
    return form_.adopt(std::make_unique<Label>(form_, &n));
}

TextBox& Container::addTextBox(const Rect& rect) {
    auto node = makeNode(Kind::TextBox, form_, area_, rect);
    // Flat and centred; the system's edit keeps the input method working.
    node->hwnd = createChild(*node, L"EDIT", WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, 0, L"");
    // The node is the subclass's reference data, read back in textBoxProc. Its address survives
    // the move into add, because the unique_ptr moves and the Node does not.
    SetWindowSubclass(node->hwnd, textBoxProc, 0, reinterpret_cast<DWORD_PTR>(node.get()));
    Node& n = windowOf(form_).add(std::move(node));
    return form_.adopt(std::make_unique<TextBox>(form_, &n));
}

CommandButton& Container::addCommandButton(const Rect& rect, const Text& caption) {
    auto node = makeNode(Kind::Button, form_, area_, rect);
    node->hwnd = createChild(*node, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, win32::wide(caption));
    Node& n = windowOf(form_).add(std::move(node));
    return form_.adopt(std::make_unique<CommandButton>(form_, &n));
}

GroupFrame& Container::addGroupFrame(const Rect& rect, Color backColor, FrameBorder border) {
    auto node = makeNode(Kind::GroupFrame, form_, area_, rect);
    node->backColor = backColor;
    node->frameBorder = border;
    // Like a picture box, a frame's area is owned by its node, so the frame can hold controls.
    node->area.owner = node.get();
    Node& n = windowOf(form_).add(std::move(node));
    return form_.adopt(std::make_unique<GroupFrame>(form_, &n));
}

Shape& Container::addShape(const Rect& rect) {
    auto node = makeNode(Kind::Shape, form_, area_, rect);
    Node& n = windowOf(form_).add(std::move(node));
    return form_.adopt(std::make_unique<Shape>(form_, &n));
}

Line& Container::addLine(int x1, int y1, int x2, int y2) {
    const Rect box(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                   std::abs(y2 - y1) + 1);
    auto node = makeNode(Kind::Line, form_, area_, box);
    // The ends are kept relative to the box, from (7,0) to (0,3) in that example, so moving the
    // line changes only its rect.
    node->from = Point{x1 - box.left(), y1 - box.top()};
    node->to = Point{x2 - box.left(), y2 - box.top()};
    Node& n = windowOf(form_).add(std::move(node));
    return form_.adopt(std::make_unique<Line>(form_, &n));
}

// --- PictureBox ---

PictureBox::PictureBox(Form& form, void* outer, void* inner, Surface* surface)
    : Control(form, outer), Container(form, inner), surface_(surface) {}

void PictureBox::refresh() {
    // The screen already shows the rest of the surface; a hidden box is
    // painted whole when it is shown again.
    const ChangeList changes = surface_->takeChanges();
    Node& n = nodeOf(native());
    // takeChanges runs even when nothing is painted, so changes made while the box is hidden are
    // dropped rather than painted later.
    if (changes.empty() || !n.window.shown(n) || !IsWindowVisible(n.window.hwnd())) return;
    // One rectangle around them all: the parts lie close together (where the
    // runner was and is).
    const Point at = n.window.origin(n.area);
    const Rect inner = Rect(at, n.innerRect().size()).intersected(n.window.visibleRect(n));
    // The changes are in surface coordinates; adding at turns them into window coordinates. The
    // result is clipped to the box's inner part and its visible part, so the border is not painted
    // over.
    n.window.repaintNow(changes.bounds().translated(at.x, at.y).intersected(inner));
}

// --- Label ---

Label::Label(Form& form, void* native) : Control(form, native) {}

void Label::setCaption(const Text& caption) {
    Node& n = nodeOf(native());
    // An unchanged caption causes no repaint.
    if (n.caption == caption) return;
    n.caption = caption;
    n.window.invalidateNode(n);
}

Text Label::caption() const { return nodeOf(native()).caption; }

void Label::setFont(const Font& font) { setFontOf(nodeOf(native()), font); }

void Label::setForeColor(Color color) { repaintWith(native(), &Node::foreColor, color); }

void Label::setAlignment(TextAlign align) { repaintWith(native(), &Node::align, align); }

// Only one handler is kept; a new one replaces the old.
void Label::onClick(std::function<void()> handler) { nodeOf(native()).click = std::move(handler); }

void Label::onMouseDown(std::function<void(const MouseEvent&)> handler) {
    nodeOf(native()).mouseDown = std::move(handler);
}

// --- TextBox ---

TextBox::TextBox(Form& form, void* native) : Control(form, native) {}

Text TextBox::text() const {
    const HWND hwnd = nodeOf(native()).hwnd;
    // A syllable the input method is still composing is part of the text the user sees.
    if (const HIMC context = ImmGetContext(hwnd)) {
        // CPS_COMPLETE commits the composition into the edit before its text is read.
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        ImmReleaseContext(hwnd, context);
    }
    return windowText(hwnd);
}

void TextBox::setText(const Text& text) {
    SetWindowTextW(nodeOf(native()).hwnd, win32::wide(text));
}

void TextBox::onPaste(std::function<bool(const Text&)> handler) {
    nodeOf(native()).paste = std::move(handler);
}

void TextBox::setFont(const Font& font) { setFontOf(nodeOf(native()), font); }

void TextBox::setThinBorder(bool on) {
    // WS_BORDER is a normal style bit and the sunken edge an extended one, hence the different GWL
    // index.
    setStyleBit(nodeOf(native()).hwnd, GWL_STYLE, WS_BORDER, on);
}

void TextBox::setSunkenEdge(bool on) {
    setStyleBit(nodeOf(native()).hwnd, GWL_EXSTYLE, WS_EX_CLIENTEDGE, on);
}

// --- CommandButton ---

CommandButton::CommandButton(Form& form, void* native) : Control(form, native) {}

void CommandButton::setCaption(const Text& caption) {
    // The caption lives only in the button's window text, where caption() reads it back.
    SetWindowTextW(nodeOf(native()).hwnd, win32::wide(caption));
}

Text CommandButton::caption() const { return windowText(nodeOf(native()).hwnd); }

void CommandButton::setFont(const Font& font) { setFontOf(nodeOf(native()), font); }

void CommandButton::onClick(std::function<void()> handler) {
    nodeOf(native()).click = std::move(handler);
}

// --- GroupFrame, Shape, Line ---

GroupFrame::GroupFrame(Form& form, void* native)
    : Control(form, native), Container(form, &nodeOf(native).area) {}

// Shape, like Line, is drawn by the form; its setters only change node fields and repaint.
Shape::Shape(Form& form, void* native) : Control(form, native) {}

void Shape::setFillColor(Color color) { repaintWith(native(), &Node::fillColor, color); }

void Shape::setBorderColor(Color color) { repaintWith(native(), &Node::borderColor, color); }

void Shape::setBorderWidth(int width) { repaintWith(native(), &Node::borderWidth, width); }

Line::Line(Form& form, void* native) : Control(form, native) {}

void Line::setColor(Color color) { repaintWith(native(), &Node::lineColor, color); }

}  // namespace tk
