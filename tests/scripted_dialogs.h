#pragma once
// For tests of windows: the program's menus, file dialogs and message boxes
// answered at once, so that no event waits for a user who is not there.

#include <functional>
#include <optional>

#include "app/program.h"

namespace testsupport {

// Every menu is closed and every file dialog cancelled; messages go to
// message (dropped when none is given).
inline void answerDialogsAtOnce(app::Program& program,
                                std::function<void(const tk::Text&)> message = {}) {
    app::UserDialogs& dialogs = program.dialogs();
    dialogs.menu = [](tk::Form&, const std::vector<tk::MenuItem>&) -> std::optional<int> {
        return std::nullopt;
    };
    dialogs.lessonToOpen = [](tk::Form&) -> std::optional<std::filesystem::path> {
        return std::nullopt;
    };
    dialogs.sheetToSave = [](tk::Form&,
                             const std::filesystem::path&) -> std::optional<std::filesystem::path> {
        return std::nullopt;
    };
    dialogs.message = [message = std::move(message)](tk::Form&, const tk::Text& text) {
        if (message) message(text);
    };
}

}  // namespace testsupport
