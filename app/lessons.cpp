/*
 * Builds the default dialogs from the system's menu, file choosers and message box, and picks the
 * start lesson from the first file named on the command line.
 */
#include "app/lessons.h"

#include "app/program.h"
#include "data/lesson_sheet.h"
#include "data/stage_location.h"
#include "toolkit/file_dialog.h"
#include "toolkit/message_box.h"

namespace app {

namespace {

std::vector<tk::FileFilter> lessonFilters() {
    return {{u"수업 파일", {u"*.wpx", u"*.csv", u"*.tsv", u"*.txt"}}, {u"모든 파일", {u"*"}}};
}

std::vector<tk::FileFilter> sheetFilters() { return {{u"CSV 스프레드시트", {u"*.csv"}}}; }

}  // namespace

UserDialogs::UserDialogs()
    : menu(tk::showPopupMenu),
      lessonToOpen([](tk::Form& owner) {
          return tk::chooseFileToOpen(owner, u"수업 파일 열기", lessonFilters());
      }),
      sheetToSave([](tk::Form& owner, const std::filesystem::path& suggested) {
          return tk::chooseFileToSave(owner, u"스프레드시트로 저장", suggested, sheetFilters());
      }),
      message([](tk::Form& owner, const tk::Text& text) {
          tk::showMessage(owner, kProgramTitle, text);
      }) {}

StartLesson chooseStartLesson(const std::filesystem::path& appFolder,
                              const std::vector<std::u16string>& stageFiles) {
    // Only the first named file counts: no file, an empty name or a name that is not a spreadsheet
    // goes to chooseStageFile with the list as given.
    if (stageFiles.empty() || stageFiles.front().empty() ||
        !stagefile::isLessonSheet(stageFiles.front())) {
        return {stagefile::chooseStageFile(appFolder, stageFiles), {}};
    }
    std::filesystem::path sheet(stageFiles.front());
    if (sheet.is_relative()) {
        std::error_code error;
        // A relative name is taken against the working directory; if that cannot be read, the
        // result is an empty path and the name stays relative.
        sheet = std::filesystem::current_path(error) / sheet;
    }
    stagefile::LessonImport imported = stagefile::importLessonSheet(sheet);
    if (imported.stageFile) return {*imported.stageFile, std::move(imported.messages)};
    // A failed import plays the usual stage file, chosen with no names, and still passes on the
    // messages.
    return {stagefile::chooseStageFile(appFolder, {}), std::move(imported.messages)};
}

}  // namespace app
