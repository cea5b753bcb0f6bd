// A form's window on the page: a canvas showing the core's buffer, with
// the native text boxes and buttons as real elements over it.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "toolkit/text.h"
#include "toolkit/web/native.h"

namespace tk::web {

namespace {

// The page's script knows each window and control only by an id from newId(); strings cross as
// UTF-8 C strings and booleans as ints turned back with !!.
EM_JS(void, sky_create_window, (int id), { Module.sky.createWindow(id); });
EM_JS(void, sky_page_changed, (), { Module.sky.post({type : "geometry"}); });
EM_JS(void, sky_destroy_window, (int id), { Module.sky.destroyWindow(id); });
EM_JS(void, sky_set_caption, (int id, const char* caption),
      { Module.sky.setCaption(id, UTF8ToString(caption)); });
EM_JS(void, sky_set_accepts_drops, (int id, int on), { Module.sky.setAcceptsDrops(id, !!on); });
EM_JS(void, sky_set_size, (int id, int width, int height),
      { Module.sky.setSize(id, width, height); });
EM_JS(void, sky_centre, (int id), { Module.sky.centre(id); });
EM_JS(void, sky_show, (int id, int on), { Module.sky.show(id, !!on); });
EM_JS(void, sky_raise, (int id), { Module.sky.raise(id); });
EM_JS(void, sky_set_enabled, (int id, int on), { Module.sky.setEnabled(id, !!on); });
EM_JS(void, sky_focus_window, (int id), { Module.sky.focusWindow(id); });
EM_JS(void, sky_set_full_screen, (int id, int on), { Module.sky.setFullScreen(id, !!on); });
EM_JS(void, sky_present,
      (int id, const void* pixels, int width, int height, int x, int y, int w, int h),
      { Module.sky.present(id, pixels, width, height, x, y, w, h); });
// The script writes four ints starting at out, so out must have room for four.
EM_JS(void, sky_client_geometry, (int id, int* out), {
    const g = Module.sky.clientGeometry(id);
    for (let i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = g[i];
});

EM_JS(void, sky_create_control, (int win, int id, const char* kind, const char* caption),
      { Module.sky.createControl(win, id, UTF8ToString(kind), UTF8ToString(caption)); });
EM_JS(void, sky_destroy_control, (int id), { Module.sky.destroyControl(id); });
EM_JS(void, sky_place_control, (int id, int x, int y, int w, int h),
      { Module.sky.placeControl(id, x, y, w, h); });
EM_JS(void, sky_show_control, (int id, int on), { Module.sky.showControl(id, !!on); });
EM_JS(void, sky_set_control_font, (int id, const char* face, double pixels, int bold),
      { Module.sky.setControlFont(id, UTF8ToString(face), pixels, !!bold); });
EM_JS(void, sky_focus_control, (int id), { Module.sky.focusControl(id); });
EM_JS(int, sky_control_has_focus, (int id), { return Module.sky.controlHasFocus(id) ? 1 : 0; });
// allocateUTF8 returns a fresh copy on the program's heap, which the caller must free.
EM_JS(char*, sky_control_text, (int id), { return allocateUTF8(Module.sky.text(id)); });
EM_JS(void, sky_set_control_text, (int id, const char* text),
      { Module.sky.setText(id, UTF8ToString(text)); });
EM_JS(void, sky_set_button_caption, (int id, const char* text),
      { Module.sky.setCaptionOf(id, UTF8ToString(text)); });
EM_JS(void, sky_set_border, (int id, int thin, int sunken),
      { Module.sky.setBorder(id, thin, sunken); });
EM_JS(void, sky_insert_text, (int id, const char* text),
      { Module.sky.insertText(id, UTF8ToString(text)); });
// The ids are read as count consecutive ints from the program's memory.
EM_JS(void, sky_set_tab_order, (const int* ids, int count), {
    const order = [];
    for (let i = 0; i < count; ++i) order.push(HEAP32[(ids >> 2) + i]);
    Module.sky.setTabOrder(order);
});

// The page's colour order: RGBA bytes, the core's ARGB words with red and
// blue swapped, always opaque.
inline std::uint32_t toPage(std::uint32_t argb) {
    // Green stays put and red and blue swap, with alpha forced to ff: 0x00112233 becomes
    // 0xff332211, whose bytes in memory are 11 22 33 ff, that is red, green, blue, alpha.
    return 0xff000000u | (argb & 0x0000ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

// What a text box and a button share: an element of the window, placed and
// given fonts in output pixels.
template <class Base>
class ElementControl : public Base, public WebControl {
  public:
    // The element is made on the page before the control is registered under its id in the shared
    // state; the destructor undoes the two in reverse order.
    ElementControl(WebWindow& window, const char* kind, const Text& caption) : id_(newId()) {
        sky_create_control(window.id(), id_, kind, toUtf8(caption).c_str());
        state().controls[id_] = this;
    }
    ~ElementControl() override {
        state().controls.erase(id_);
        sky_destroy_control(id_);
    }
    void setGeometry(const Rect& r) override {
        // The size is kept for grab(), which has no pixels of the element to read.
        size_ = r.size();
        sky_place_control(id_, r.left(), r.top(), r.width(), r.height());
    }
    void setVisible(bool visible) override { sky_show_control(id_, visible); }
    void setFont(const Font& font, double pixelSize) override {
        sky_set_control_font(id_, toUtf8(font.face).c_str(), pixelSize, font.bold);
    }
    void focus() override { sky_focus_control(id_); }
    bool hasFocus() const override { return sky_control_has_focus(id_) != 0; }
    // The page shows the element; a grab of it is the browser's to take.
    Picture grab() override { return Picture(size_.width, size_.height, 0xffffffffu); }
    int id() const { return id_; }

  protected:
    int id_;
    Size size_;
};

class WebTextBox : public ElementControl<backend::NativeTextBox> {
  public:
    explicit WebTextBox(WebWindow& window) : ElementControl(window, "input", u"") {}
    // The element's value already holds a syllable still being composed.
    Text text() override {
        // The string comes from the script's allocation and is freed here once converted.
        char* text = sky_control_text(id_);
        Text out = fromUtf8(text);
        std::free(text);
        return out;
    }
    void setText(const Text& text) override { sky_set_control_text(id_, toUtf8(text).c_str()); }
    void setThinBorder(bool on) override {
        // Both flags are kept because the script takes both at once; changing one sends the other
        // again as it stands.
        thin_ = on;
        sky_set_border(id_, thin_, sunken_);
    }
    void setSunkenEdge(bool on) override {
        sunken_ = on;
        sky_set_border(id_, thin_, sunken_);
    }
    void onPaste(std::function<bool(const Text&)> handler) override { paste_ = std::move(handler); }
    // A paste handler that returns true takes the paste over; otherwise, or with no handler, the
    // text is inserted into the element.
    void pasted(const Text& text) override {
        if (paste_ && paste_(text)) return;
        sky_insert_text(id_, toUtf8(text).c_str());
    }

  private:
    bool thin_ = false;
    bool sunken_ = false;
    std::function<bool(const Text&)> paste_;
};

class WebButton : public ElementControl<backend::NativeButton> {
  public:
    WebButton(WebWindow& window, const Text& caption)
        : ElementControl(window, "button", caption), caption_(caption) {}
    Text caption() const override { return caption_; }
    void setCaption(const Text& caption) override {
        caption_ = caption;
        sky_set_button_caption(id_, toUtf8(caption).c_str());
    }
    void onClick(std::function<void()> handler) override { click_ = std::move(handler); }
    void clicked() override {
        // Calling a copy keeps the handler alive even if it replaces click_ or destroys the button
        // while it runs.
        if (auto handler = click_) handler();
    }

  private:
    Text caption_;
    std::function<void()> click_;
};

// Only text boxes and buttons have page ids; any other control gives 0, which setTabOrder leaves
// out.
int controlId(backend::NativeControl* control) {
    if (auto* box = dynamic_cast<WebTextBox*>(control)) return box->id();
    if (auto* button = dynamic_cast<WebButton*>(control)) return button->id();
    return 0;
}

}  // namespace

// The page window is created first and then registered in the shared state; the destructor removes
// it from the state before destroying the page window.
WebWindow::WebWindow(backend::WindowEvents& events) : events_(events), id_(newId()) {
    sky_create_window(id_);
    state().windows[id_] = this;
}

WebWindow::~WebWindow() {
    state().windows.erase(id_);
    sky_destroy_window(id_);
}

// A frame style has nothing to change on the page, so it is ignored.
void WebWindow::setFrame(const backend::Frame&) {}

void WebWindow::setCaption(const Text& caption) { sky_set_caption(id_, toUtf8(caption).c_str()); }

void WebWindow::setAcceptsDroppedFiles(bool accepts) { sky_set_accepts_drops(id_, accepts); }

// The page is scaled for the program's largest window: a larger one than
// any before changes the scale of all of them.
void WebWindow::setDesignSize(Size clientSize) {
    // Sizes are compared by area: with a 640x480 design (307200), an 800x600 window (480000)
    // becomes the new design, but a 1000x300 one (300000) does not, though it is wider.
    const Size page = pageDesign();
    if (clientSize.width * clientSize.height > page.width * page.height) {
        state().pageDesign = clientSize;
        // The other windows lay themselves out again at the new scale.
        if (state().windows.size() > 1) sky_page_changed();
    }
}

void WebWindow::setClientSize(Size outputSize) {
    if (outputSize_.width != outputSize.width || outputSize_.height != outputSize.height) {
        // The pixel buffer is rebuilt as opaque black only when the size changes; a negative width
        // or height counts as 0.
        rgba_.assign(std::size_t(std::max(outputSize.width, 0)) * std::max(outputSize.height, 0),
                     0xff000000u);
    }
    outputSize_ = outputSize;
    sky_set_size(id_, outputSize.width, outputSize.height);
    // The whole client area is marked dirty and is painted at the next flushPaints.
    invalidate(Rect(Point{0, 0}, outputSize));
}

void WebWindow::centre() { sky_centre(id_); }

void WebWindow::show() {
    visible_ = true;
    // Each show centres the window again before showing it, then paints whatever was marked dirty
    // while hidden.
    sky_centre(id_);
    sky_show(id_, true);
    flushPaints();
}

void WebWindow::hide() {
    visible_ = false;
    sky_show(id_, false);
}

void WebWindow::raise() { sky_raise(id_); }

void WebWindow::setEnabled(bool enabled) {
    enabled_ = enabled;
    sky_set_enabled(id_, enabled);
}

// The page itself goes full screen; the window keeps filling it.
void WebWindow::setFullScreen(bool on) { sky_set_full_screen(id_, on); }

void WebWindow::focus() { sky_focus_window(id_); }

void WebWindow::present(const Picture& buffer, const Rect& part) {
    // rgba_ is laid out for the size last given to setClientSize, so a buffer of any other size is
    // dropped whole.
    if (buffer.width() != outputSize_.width || buffer.height() != outputSize_.height) return;
    const Rect r = part.intersected(buffer.rect());
    if (r.isEmpty()) return;
    const int left = r.left();
    const int width = r.width();
    // The loop includes r.bottom(), taking it as the last row of the part.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const std::uint32_t* from = buffer.row(y) + left;
        // Only rows and columns inside r are converted again; the rest of rgba_ keeps earlier
        // frames, and the whole buffer is handed over together with r.
        std::uint32_t* to = rgba_.data() + std::size_t(y) * buffer.width() + left;
        for (int x = 0; x < width; ++x) to[x] = toPage(from[x]);
    }
    sky_present(id_, rgba_.data(), buffer.width(), buffer.height(), r.left(), r.top(), r.width(),
                r.height());
}

// Dirty parts gather here until flushPaints hands them to the events.
void WebWindow::invalidate(const Rect& part) { dirty_ = dirty_.united(part); }

void WebWindow::repaintNow(const Rect& part) {
    invalidate(part);
    flushPaints();
}

void WebWindow::flushPaints() {
    // A hidden window keeps its dirty part until it is shown.
    if (!visible_ || dirty_.isEmpty()) return;
    const Rect part = dirty_;
    // dirty_ is cleared before paint runs, so anything the paint itself invalidates waits for the
    // next flush instead of being lost.
    dirty_ = {};
    events_.paint(part);
}

Rect WebWindow::clientGeometry() const {
    int g[4] = {};
    sky_client_geometry(id_, g);
    return Rect(g[0], g[1], g[2], g[3]);
}

std::unique_ptr<backend::NativeTextBox> WebWindow::createTextBox() {
    return std::make_unique<WebTextBox>(*this);
}

std::unique_ptr<backend::NativeButton> WebWindow::createButton(const Text& caption) {
    return std::make_unique<WebButton>(*this, caption);
}

void WebWindow::setTabOrder(const std::vector<backend::NativeControl*>& order) {
    std::vector<int> ids;
    for (backend::NativeControl* control : order) {
        // Controls that have no page id are skipped, so the page sees only the ids it knows.
        if (const int id = controlId(control)) ids.push_back(id);
    }
    sky_set_tab_order(ids.data(), int(ids.size()));
}

}  // namespace tk::web

namespace tk::backend {

std::unique_ptr<Window> createWindow(WindowEvents& events) {
    return std::make_unique<web::WebWindow>(events);
}

}  // namespace tk::backend
