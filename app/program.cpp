#include "app/program.h"

#include <algorithm>
#include <chrono>

#include "app/frm_input.h"
#include "app/frm_logo.h"
#include "app/frm_main.h"
#include "app/game_files.h"
#include "app/game_fonts.h"
#include "assets/pictures.h"
#include "data/lesson_sheet.h"
#include "engine/music.h"
#include "toolkit/background.h"
#include "toolkit/message_box.h"
#include "toolkit/paths.h"

namespace app {

Program::Program(tk::Application& application, tk::SoundSystem& sound, tk::Text appFolder,
                 std::filesystem::path stageFile)
    : application_(application),
      sound_(sound),
      appFolder_(std::move(appFolder)),
      stageFile_(std::move(stageFile)),
      logo_(std::make_unique<FrmLogo>(*this)),
      main_(std::make_unique<FrmMain>(*this)),
      input_(std::make_unique<FrmInput>(*this)) {}

Program::~Program() {
    // A decoding still under way must finish before the program's state goes.
    // One deferred and never taken is left undone.
    if (picturesLoading_.valid() &&
        picturesLoading_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) {
        picturesLoading_.wait();
    }
}

void Program::Start() {
    if (allGameFilesMissing(appFolder_)) {
        // The program alone, without a file of the game: it could only show
        // empty stages and save edits where they get lost. The message has no
        // window to stand over, and the program ends when it is read.
        tk::showMessage(*logo_, kProgramTitle, kMissingFilesText,
                        [this] { application_.endProgram(); });
        return;
    }
    application_.setDocumentFile(stageFile_);
    application_.setLargestWindowSize({FrmMain::kClientWidth, FrmMain::kClientHeight});
    logo_->Show();
    // The logo is painted first: decoding beside it would only delay it.
    application_.doEvents();
    picturesLoading_ = std::async(tk::kBackgroundLaunch, loadMainPictures);
}

MainPictures Program::takeMainPictures() {
    MainPictures pictures = picturesLoading_.valid() ? picturesLoading_.get() : loadMainPictures();
    if (icons_.empty()) icons_ = std::move(pictures.icons);
    return pictures;
}

const std::vector<tk::Picture>& Program::icons() {
    if (icons_.empty()) icons_ = assets::iconImages();
    return icons_;
}

void Program::playEffect(std::u16string_view literal) {
    engine::playEffect(sound_, appFolder_, literal);
}

void Program::Load_Fonts() {
    const tk::Text folder = tk::withTrailingSeparator(appFolder_);
    // A missing or unusable font file is passed over: its face is substituted.
    std::vector<tk::Text> registered;
    for (const char16_t* file : {kMainFontFile, kSecondFontFile}) {
        for (tk::Text& family : application_.registerFont(folder + file)) {
            if (std::find(registered.begin(), registered.end(), family) == registered.end()) {
                registered.push_back(std::move(family));
            }
        }
    }
    useGameFaces(application_, registered);
}

void Program::tellStartMessages() {
    std::vector<tk::Text> messages = std::move(startMessages_);
    startMessages_.clear();
    for (const tk::Text& message : messages) dialogs_.message(*main_, message);
}

void Program::openLesson(const std::filesystem::path& file) {
    if (!stagefile::isLessonFile(file)) {
        dialogs_.message(*main_,
                         u"수업 파일로 열 수 없는 파일입니다: " + file.filename().u16string());
        return;
    }
    std::optional<std::filesystem::path> stageFile = file;
    std::vector<tk::Text> messages;
    if (stagefile::isLessonSheet(file)) {
        stagefile::LessonImport imported = stagefile::importLessonSheet(file);
        messages = std::move(imported.messages);
        // None when the spreadsheet has an error: the lesson in play stays.
        stageFile = std::move(imported.stageFile);
    }
    if (stageFile) {
        stageFile_ = *stageFile;
        application_.setDocumentFile(stageFile_);
        shared_.StageData = stagefile::StageTable();
        stagefile::loadStageFile(stageFile_, shared_.StageData);
        main_->GBox_Click(0);
    }
    for (const tk::Text& message : messages) dialogs_.message(*main_, message);
}

void Program::chooseLessonToOpen() {
    if (const auto file = dialogs_.lessonToOpen(*main_)) openLesson(*file);
}

void Program::saveLessonAsSheet() {
    std::filesystem::path suggested = stageFile_;
    suggested.replace_extension(u".csv");
    const auto target = dialogs_.sheetToSave(*main_, suggested);
    if (!target) return;
    const tk::FileStatus written =
        tk::replaceFile(*target, stagefile::lessonSheetBytes(shared_.StageData));
    if (!written.ok()) {
        dialogs_.message(*main_, u"스프레드시트로 저장하지 못했습니다: " +
                                     stagefile::failureReason(written.error()));
    }
}

std::filesystem::path defaultStageFile(const tk::Text& appFolder) {
    return tk::nativePathFromProgram(tk::withTrailingSeparator(appFolder) +
                                     stagefile::kStageFileName);
}

}  // namespace app
