#pragma once
// The program as a whole: the state shared by its windows and the three
// windows themselves. Start() loads the logo window, as the program's only
// entry.

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "app/lessons.h"
#include "app/main_pictures.h"
#include "data/stage_file.h"
#include "toolkit/application.h"
#include "toolkit/runtime.h"
#include "toolkit/sound.h"
#include "toolkit/types.h"

namespace app {

// The program's name, in its windows and messages.
inline constexpr char16_t kProgramTitle[] = u"새싹 점프";

class FrmLogo;
class FrmMain;
class FrmInput;

// The program-wide variables of the shared code modules.
struct Shared {
    stagefile::StageTable StageData;
    tk::Int16 StageIndex;  // the stage on show, 0..9
    tk::Int16 EditIndex;   // the stage in the editor, 0..9
};

class Program {
  public:
    // appFolder: the application folder as the platform reports it ("\"
    // separators, no trailing "\" except at the root). stageFile: the stage
    // file, read at start-up and written by the editor's saves.
    Program(tk::Application& application, tk::SoundSystem& sound, tk::Text appFolder,
            std::filesystem::path stageFile);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Loads and shows the logo window, and starts decoding the main window's
    // pictures meanwhile. When none of the game's files is beside the
    // program, shows a message instead and ends the program once it is read.
    void Start();

    // The main window's pictures, for the main window to take as it loads
    // (it keeps them in its picture boxes): those Start decoded, or decoded
    // here for a load without Start and for every later load.
    MainPictures takeMainPictures();
    // The windows' icon in its sizes.
    const std::vector<tk::Picture>& icons();

    tk::Application& application() { return application_; }
    tk::SoundSystem& sound() { return sound_; }
    const tk::Text& appFolder() const { return appFolder_; }
    Shared& shared() { return shared_; }

    FrmLogo& frmLogo() { return *logo_; }
    FrmMain& frmMain() { return *main_; }
    FrmInput& frmInput() { return *input_; }

    // Whether the main window opens full screen (the logo stays a window).
    void setFullScreen(bool on) { fullScreen_ = on; }
    bool fullScreen() const { return fullScreen_; }

    // Plays an effect named by the application folder and a literal that
    // begins with "\", without waiting.
    void playEffect(std::u16string_view literal);

    // Load_Fonts: registers the two font files beside the program.
    void Load_Fonts();
    // The stage file's name in this system's form.
    const std::filesystem::path& stageFilePath() const { return stageFile_; }

    // How the program asks the teacher and tells them.
    UserDialogs& dialogs() { return dialogs_; }
    // Messages to tell once the main window shows (from opening the start lesson).
    void setStartMessages(std::vector<tk::Text> messages) { startMessages_ = std::move(messages); }
    void tellStartMessages();
    // Plays and edits another lesson from stage 1: a stage file, or a
    // spreadsheet made into one. Other files are refused with a message.
    void openLesson(const std::filesystem::path& file);
    // Asks for a lesson to open, then opens it.
    void chooseLessonToOpen();
    // Asks for a name, then writes the lesson there as a spreadsheet (CSV).
    void saveLessonAsSheet();

  private:
    tk::Application& application_;
    tk::SoundSystem& sound_;
    tk::Text appFolder_;
    std::filesystem::path stageFile_;
    bool fullScreen_ = false;
    UserDialogs dialogs_;
    std::vector<tk::Text> startMessages_;
    Shared shared_;
    std::future<MainPictures> picturesLoading_;
    std::vector<tk::Picture> icons_;
    std::unique_ptr<FrmLogo> logo_;
    std::unique_ptr<FrmMain> main_;
    std::unique_ptr<FrmInput> input_;
};

// The stage file beside the program: the application folder, "\" and "FF.wpx".
std::filesystem::path defaultStageFile(const tk::Text& appFolder);

}  // namespace app
