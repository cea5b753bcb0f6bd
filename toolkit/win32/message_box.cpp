#include "toolkit/message_box.h"

#include <functional>
#include <memory>

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/form_core.h"
#include "toolkit/win32/gui.h"

namespace tk {

namespace win32 {

// A message waiting to be shown once the caller's handler has returned.
struct PendingMessage {
    HWND owner = nullptr;
    Text title;
    Text text;
    std::function<void()> closed;
};

// The system's message box with its OK button, over its owner if that still exists.
void showPendingMessage(const PendingMessage& message) {
    const HWND owner = message.owner && IsWindow(message.owner) ? message.owner : nullptr;
    // Without an owner the box goes in front of other programs' windows:
    // nothing of this program is there to bring it forward.
    const UINT placing = owner ? 0 : MB_SETFOREGROUND;
    MessageBoxW(owner, wide(message.text), wide(message.title), MB_OK | MB_ICONWARNING | placing);
    core::runHandler(message.closed);
}

void showPostedMessage(PendingMessage* message) {
    const std::unique_ptr<PendingMessage> owned(message);
    showPendingMessage(*owned);
}

}  // namespace win32

void showMessage(Form& owner, const Text& title, const Text& text, std::function<void()> closed) {
    auto message = std::make_unique<win32::PendingMessage>(
        win32::PendingMessage{owner.isLoaded() ? static_cast<HWND>(owner.native()) : nullptr, title,
                              text, std::move(closed)});
    // The system's box waits for OK; the caller does not: the box opens from
    // the program's loop, and its own loop keeps the timers ticking.
    Application* app = Application::instance();
    if (app && PostMessageW(app->native().messages, win32::kShowMessageMessage, 0,
                            LPARAM(message.get()))) {
        message.release();  // the loop lets it go
        return;
    }
    win32::showPendingMessage(*message);
}

}  // namespace tk
