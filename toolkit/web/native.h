#pragma once
// The web backend's program-wide state and its window, kept by the
// application object. The page's own half (js/page.js) holds the elements;
// this half holds the core's objects and pulls the page's events from its
// queue, so that every handler runs on the program's own stack, which may
// wait for the page (a dialog, the storage) in the middle of a handler.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/timer.h"

namespace tk {

namespace web {
class WebWindow;
class WebControl;
}  // namespace web

struct Application::Native {
    std::vector<Text> arguments;
    std::map<Text, FaceRule> faceRules;
    Font defaultFont;
    std::vector<Text> registeredFamilies;
    int loadedForms = 0;
    bool ended = false;
    // The page's objects by the number both halves know them by.
    int nextId = 1;
    std::map<int, web::WebWindow*> windows;
    std::map<int, web::WebControl*> controls;
    std::map<int, Timer::Native*> timers;
    // Dialogs still open, what runs when each closes, and their answers.
    std::map<int, std::function<void()>> dialogsClosed;
    std::map<int, std::pair<int, Text>> dialogAnswers;
    // Files the program writes to be handed to the browser as downloads,
    // with the names to offer, once written.
    std::vector<std::pair<std::filesystem::path, std::string>> downloads;
    // The document the page was last told of.
    std::filesystem::path toldDocument;
    // Loops running inside handlers: remains go only in the outermost one.
    int loopDepth = 0;
    // Unloaded forms' remains, let go at the next turn of the loop.
    std::vector<std::shared_ptr<void>> remains;
    // The largest client size (client pixels) of the program's windows: the
    // page is scaled so that it fits.
    Size pageDesign;
};

struct Timer::Native {
    // Runs the timer's handler as the page's loop does.
    void fire() { timer->tick(); }

    Timer* timer = nullptr;
    int id = 0;
};

namespace web {

// The running program's state.
Application::Native& state();
int newId();

// Waits for the page's next event (or ms milliseconds, when not negative)
// and handles everything queued by then, then shows what was repainted.
void runEvents(int waitMs);
// text as a JSON string, for the page's half.
std::string jsonString(const Text& text);
// Hands the browser the downloads the program has written.
void deliverDownloads();
// Runs the page's events until done() says the wait is over.
void runUntil(const std::function<bool()>& done);

// The design size the page is fitted to: the largest window so far, or the
// largest the program said it will show.
Size pageDesign();
// Device pixels per client pixel for every window of the page: the
// device pixel ratio, times the factor at which the program's largest
// window fits the page.
double pageScale();

class WebControl {
  public:
    virtual ~WebControl() = default;
    virtual void clicked() {}
    virtual void pasted(const Text&) {}
};

class WebWindow : public backend::Window {
  public:
    explicit WebWindow(backend::WindowEvents& events);
    ~WebWindow() override;
    backend::WindowEvents& events() { return events_; }
    int id() const { return id_; }

    void setFrame(const backend::Frame& frame) override;
    void setCaption(const Text& caption) override;
    void setIcon(const std::vector<Picture>&) override {}
    void setAcceptsDroppedFiles(bool accepts) override;
    double scale() const override { return pageScale(); }
    void setDesignSize(Size clientSize) override;
    void setClientSize(Size outputSize) override;
    Size outputSize() const override { return outputSize_; }
    void centre() override;
    bool fitsWorkArea() const override { return true; }
    void show() override;
    void hide() override;
    bool isVisible() const override { return visible_; }
    void raise() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return enabled_; }
    void setFullScreen(bool on) override;
    void focus() override;
    void present(const Picture& buffer, const Rect& part) override;
    void invalidate(const Rect& part) override;
    void repaintNow(const Rect& part) override;
    Rect frameGeometry() const override { return clientGeometry(); }
    Rect clientGeometry() const override;
    void* handle() const override { return const_cast<WebWindow*>(this); }
    std::unique_ptr<backend::NativeTextBox> createTextBox() override;
    std::unique_ptr<backend::NativeButton> createButton(const Text& caption) override;
    void setTabOrder(const std::vector<backend::NativeControl*>& order) override;

    // Shows what was asked to be repainted.
    void flushPaints();

  private:
    backend::WindowEvents& events_;
    int id_;
    Size outputSize_;
    bool visible_ = false;
    bool enabled_ = true;
    Rect dirty_;
    // The buffer in the page's byte order (RGBA), as the canvas takes it.
    std::vector<std::uint32_t> rgba_;
};

}  // namespace web
}  // namespace tk
