#pragma once
// A form whose design is given by the test and which records its events.

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/form.h"
#include "toolkit/qt/native.h"

namespace tktest {

class ProbeForm : public tk::Form {
  public:
    std::vector<std::string> log;
    std::function<void(ProbeForm&)> design;
    tk::FrameStyle style = tk::FrameStyle::ToolWindow;
    QSize size{400, 300};

  protected:
    void Design() override {
        log.push_back("Design");
        setClientSize(size.width(), size.height());
        setFrameStyle(style);
        setBackColor(tk::Color(255, 255, 255));
        if (design) design(*this);
    }
    void Form_Load() override { log.push_back("Form_Load"); }
    void Form_Resize() override { log.push_back("Form_Resize"); }
    void Form_Unload(tk::Int16&) override { log.push_back("Form_Unload"); }
};

// Lets queued events (posted clicks, repaints, deferred deletes) run.
inline void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A click at a point of the client area, through the window's own hit-testing.
// A point of the client area in the coordinates of the native window.
inline QPoint toWindow(tk::Form& form, QPoint client) {
    return client + tk::qt::toQRect(form.clientGeometry()).topLeft() -
           tk::qt::nativeWindow(form)->geometry().topLeft();
}

// A click at a point of the client area, through the window's own hit-testing.
inline void clickAt(tk::Form& form, QPoint client, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(tk::qt::nativeWindow(form), button, modifiers, toWindow(form, client));
    settle();
}

}  // namespace tktest
