#pragma once
// Lessons the teacher opens and saves: the stage file to start with, the
// kinds of file that open as a lesson, and the menus, dialogs and messages
// through which the main window asks and tells the teacher.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/menu.h"
#include "toolkit/types.h"

namespace tk {
class Form;
}

namespace app {

// How the program asks the teacher and tells them: the system's own menu,
// file dialogs and message box unless a test puts scripted answers in.
struct UserDialogs {
    std::function<std::optional<int>(tk::Form&, const std::vector<tk::MenuItem>&)> menu;
    std::function<std::optional<std::filesystem::path>(tk::Form&)> lessonToOpen;
    // suggested: the folder and name the dialog starts from.
    std::function<std::optional<std::filesystem::path>(tk::Form&, const std::filesystem::path&)>
        sheetToSave;
    std::function<void(tk::Form&, const tk::Text&)> message;
    UserDialogs();
};

// The lesson the program starts with.
struct StartLesson {
    std::filesystem::path stageFile;
    std::vector<tk::Text> messages;  // to tell the teacher once the main window shows
};

// The stage file named on the command line, or the usual one (see
// chooseStageFile). A spreadsheet named there is made into a stage file
// first; when that fails, the usual one is played and the messages say why.
StartLesson chooseStartLesson(const std::filesystem::path& appFolder,
                              const std::vector<std::u16string>& stageFiles);

}  // namespace app
