// Message boxes, menus and file dialogs without a screen: each is recorded
// and answered as the test said.
#include "toolkit/file_dialog.h"
#include "toolkit/menu.h"
#include "toolkit/message_box.h"
#include "toolkit/null/native.h"

namespace tk {

// Records the title and then the text in the shared list. The closed callback runs at once because
// no box waits for a user; an empty callback is skipped.
void showMessage(Form&, const Text& title, const Text& text, std::function<void()> closed) {
    auto& messages = null::dialogs().messages;
    messages.push_back(title);
    messages.push_back(text);
    if (closed) closed();
}

// With no menu answer set, the menu counts as dismissed and no item is chosen.
std::optional<int> showPopupMenu(Form&, const std::vector<MenuItem>& items) {
    const auto& answer = null::dialogs().menuAnswer;
    return answer ? answer(items) : std::nullopt;
}

std::optional<std::filesystem::path> chooseFileToOpen(Form&, const Text&,
                                                      const std::vector<FileFilter>&) {
    const auto& answer = null::dialogs().openAnswer;
    return answer ? answer() : std::nullopt;
}

// The suggested path is passed to the test's answer, which may return it or another; no answer set
// means cancelled.
std::optional<std::filesystem::path> chooseFileToSave(Form&, const Text&,
                                                      const std::filesystem::path& suggested,
                                                      const std::vector<FileFilter>&) {
    const auto& answer = null::dialogs().saveAnswer;
    return answer ? answer(suggested) : std::nullopt;
}

}  // namespace tk
