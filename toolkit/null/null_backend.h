#pragma once
// The null backend's own side, for tests: no display, no sound device. A
// window records what it would show and takes scripted input; time passes
// only when a test lets it, so a test of the game's flow runs as fast as
// the machine allows and the same every time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/types.h"

namespace tk::null {

class NullWindow;
class NullTextBox;

// The window behind a loaded form.
NullWindow& windowOf(const Form& form);
// Every window open now, oldest first.
std::vector<NullWindow*> openWindows();
// The newest shown window with this caption, as a user finds it; none if no
// such window shows.
NullWindow* findWindow(const Text& caption);

class NullWindow final : public backend::Window {
  public:
    explicit NullWindow(backend::WindowEvents& events);
    ~NullWindow() override;

    // --- Scripted input, at client pixels of the window's output ---
    // A click (press and release) of the left button, or a press alone. Over
    // a shown text box or button the press goes to that control, as a
    // platform's child window takes it: it takes the focus, and a button
    // pressed and released inside with the left button is clicked.
    void click(Point at);
    void press(int button, Point at, int shift = 0);
    void release(int button, Point at);
    void doubleClick(Point at);
    void key(Key key);
    void close();
    void drop(const std::vector<std::filesystem::path>& files);
    // The screen it is on: its scale, its size and its work area.
    void setScreen(Size size, Rect workArea, double scale);

    // --- What it shows ---
    // The output pixels presented so far.
    const Picture& screen() const { return shown_; }
    Text caption() const { return caption_; }
    const backend::Frame& frame() const { return frame_; }
    bool isFullScreen() const { return fullScreen_; }
    Rect placement() const { return placement_; }

    // --- The contract ---
    void setFrame(const backend::Frame& frame) override;
    void setCaption(const Text& caption) override;
    void setIcon(const std::vector<Picture>& sizes) override;
    void setAcceptsDroppedFiles(bool accepts) override;
    double scale() const override { return scale_; }
    void setClientSize(Size outputSize) override;
    Size outputSize() const override;
    void centre() override;
    bool fitsWorkArea() const override;
    void show() override;
    void hide() override;
    bool isVisible() const override { return visible_; }
    void raise() override {}
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }
    void setFullScreen(bool on) override;
    void focus() override;
    void present(const Picture& buffer, const Rect& part) override;
    void invalidate(const Rect& part) override;
    void repaintNow(const Rect& part) override;
    Rect frameGeometry() const override { return placement_; }
    Rect clientGeometry() const override;
    void* handle() const override { return const_cast<NullWindow*>(this); }
    std::unique_ptr<backend::NativeTextBox> createTextBox() override;
    std::unique_ptr<backend::NativeButton> createButton(const Text& caption) override;
    void setTabOrder(const std::vector<backend::NativeControl*>& order) override;

    // Paints what was asked for since the last paint, as a platform's
    // paint event does once the program is idle.
    void flushPaints();
    // The native controls, in tab order.
    const std::vector<backend::NativeControl*>& tabOrder() const { return tabOrder_; }
    backend::NativeControl* focused() const { return focused_; }
    void setFocused(backend::NativeControl* control) { focused_ = control; }
    // The text box with the focus, or none.
    NullTextBox* focusedTextBox() const;
    // The shown text box or button at a point of the output, or none.
    backend::NativeControl* nativeAt(Point at) const;

  private:
    backend::WindowEvents& events_;
    backend::Frame frame_;
    Text caption_;
    Size clientSize_;
    Size screenSize_{1280, 1024};
    Rect workArea_{0, 0, 1280, 1024};
    double scale_ = 1;
    Rect placement_;
    bool visible_ = false;
    bool enabled_ = true;
    bool fullScreen_ = false;
    bool acceptsDrops_ = false;
    Picture shown_;
    Rect dirty_;
    std::vector<backend::NativeControl*> tabOrder_;
    backend::NativeControl* focused_ = nullptr;
    backend::NativeControl* pressedNative_ = nullptr;  // took the left press
};

// A text box's or button's scripted side.
class NullTextBox final : public backend::NativeTextBox {
  public:
    explicit NullTextBox(NullWindow& window) : window_(window) {}
    void setGeometry(const Rect& r) override { rect_ = r; }
    void setVisible(bool visible) override { visible_ = visible; }
    void setFont(const Font& font, double pixelSize) override {
        font_ = font;
        pixelSize_ = pixelSize;
    }
    void focus() override { window_.setFocused(this); }
    bool hasFocus() const override { return window_.focused() == this; }
    Picture grab() override { return Picture(rect_.width(), rect_.height(), 0xffffffffu); }
    Text text() override { return text_; }
    void setText(const Text& text) override { text_ = text; }
    void setThinBorder(bool) override {}
    void setSunkenEdge(bool) override {}
    void onPaste(std::function<bool(const Text&)> handler) override { paste_ = std::move(handler); }

    // What a user does to it.
    void type(const Text& text) { text_ += text; }
    // A paste the box's handler did not take goes in as typed.
    void paste(const Text& text) {
        if (!paste_ || !paste_(text)) text_ += text;
    }
    Rect rect() const { return rect_; }
    bool visible() const { return visible_; }
    double pixelSize() const { return pixelSize_; }

  private:
    NullWindow& window_;
    Rect rect_;
    bool visible_ = false;
    Font font_;
    double pixelSize_ = 0;
    Text text_;
    std::function<bool(const Text&)> paste_;
};

class NullButton final : public backend::NativeButton {
  public:
    NullButton(NullWindow& window, Text caption) : window_(window), caption_(std::move(caption)) {}
    void setGeometry(const Rect& r) override { rect_ = r; }
    void setVisible(bool visible) override { visible_ = visible; }
    void setFont(const Font&, double) override {}
    void focus() override { window_.setFocused(this); }
    bool hasFocus() const override { return window_.focused() == this; }
    Picture grab() override { return Picture(rect_.width(), rect_.height(), 0xfff0f0f0u); }
    Text caption() const override { return caption_; }
    void setCaption(const Text& caption) override { caption_ = caption; }
    void onClick(std::function<void()> handler) override { click_ = std::move(handler); }

    void press() {
        if (visible_ && window_.isEnabled() && click_) click_();
    }
    Rect rect() const { return rect_; }
    bool visible() const { return visible_; }

  private:
    NullWindow& window_;
    Rect rect_;
    bool visible_ = false;
    Text caption_;
    std::function<void()> click_;
};

NullTextBox* asTextBox(backend::NativeControl* control);
NullButton* asButton(backend::NativeControl* control);

// Lets time pass: ticks every timer due by then, in order, painting after
// each tick as an idle platform would.
void advance(std::chrono::milliseconds time);

// What the message boxes, menus and file dialogs show, and the answers
// they give.
struct Dialogs {
    std::vector<Text> messages;  // title, then text, for each message shown
    std::function<std::optional<int>(const std::vector<MenuItem>&)> menuAnswer;
    std::function<std::optional<std::filesystem::path>()> openAnswer;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> saveAnswer;
};
Dialogs& dialogs();

}  // namespace tk::null
