#pragma once
// The game as a user meets it, on the null backend: the real program started
// in a temporary application folder that holds a stage file, its windows
// found by caption and driven at their output pixels, time passing only when
// a test lets it. No display, no sound device, no Qt.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frm_input.h"
#include "app/frm_logo.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "data/stage_file.h"
#include "tests/data/temp_folder.h"
#include "toolkit/letterbox.h"
#include "toolkit/null/null_backend.h"
#include "toolkit/paths.h"
#include "toolkit/sound.h"
#include "toolkit/text.h"

namespace flowtest {

using stagefile_test::readBytes;
using stagefile_test::TempFolder;
using tk::Point;
using tk::Rect;
using tk::null::NullWindow;
using namespace std::chrono_literals;

// Texts in failure messages.
inline std::string u8(const tk::Text& text) { return tk::toUtf8(text); }

// The effects and tune commands the game asks for.
class RecordingSound : public tk::SoundSystem {
  public:
    bool playWave(const std::u16string& name, unsigned) override {
        // The name without the folder in front.
        effects.push_back(name.substr(name.find_last_of(u'\\')));
        return true;
    }
    tk::MediaStatus sendMediaCommand(const std::u16string& command) override {
        commands.push_back(command);
        return tk::MediaStatus::Ok;
    }
    std::vector<tk::Text> effects;
    std::vector<tk::Text> commands;
};

inline const std::vector<tk::Text> kStages = {
    u"사과;빨강;과일;나무;가을;달콤;씨앗;껍질;주스;",
    u"고양이;야옹;수염;털;꼬리;발톱;생선;낮잠;집;",
    u"기차;칙칙폭폭;",
    u"하나;둘;셋;넷;다섯;여섯;일곱;여덟;아홉;열;열하나",  // eleven fields
    u"",
    u"여섯째;ㄱ;ㄴ;ㄷ;ㄹ;ㅁ;ㅂ;ㅅ;ㅇ;",
    u"",
    u"",
    u"아홉째;가;나;다;라;마;바;사;아;",
    u"열째;하;늘;바;람;별;시;구;름;",
};

// Hot spots of the main window, client pixels (the Qt tests' own).
inline constexpr Point kStart{853, 109};
inline constexpr Point kJump{851, 183};
inline constexpr Point kShowAnswer{851, 293};
inline constexpr Point kShowScore{847, 427};
inline constexpr Point kEnd{847, 545};
inline constexpr Point kAway{20, 20};         // closes the answer and score panels
inline constexpr Point kHintClose{150, 150};  // on the hint panel, off its word
inline Point stageBox(int index) {
    constexpr int lefts[] = {70, 152, 242, 328, 420, 502, 592, 674, 764, 846};
    return {lefts[index] + (index == 9 ? 47 : 29), 667};
}

// The editor's boxes and buttons, client pixels: the centres of the word
// boxes (1..8) and of the answer box, as laid out in their frame.
inline Point editorWord(int word) {
    constexpr Point at[] = {{14, 20},  {14, 64},  {14, 110},  {14, 156},
                            {224, 20}, {224, 64}, {226, 110}, {226, 156}};
    return {36 + at[word - 1].x + 93, 54 + at[word - 1].y + 14};
}
inline constexpr Point kEditorAnswer{36 + 166 + 123, 54 + 222 + 21};
inline constexpr Point kEditorSave{256 + 60, 360 + 16};
inline constexpr Point kEditorCancel{386 + 56, 360 + 16};

inline constexpr char16_t kMainCaption[] = u"새싹 점프";
inline constexpr auto kTick = std::chrono::milliseconds(app::FrmMain::kTickMs);

// Pixels of a picture that differ from another's inside a rectangle.
inline int differingPixels(const tk::Picture& a, const tk::Picture& b, const Rect& r) {
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

// With SKYJUMP_SHOTS naming a folder, a picture is kept there (binary PPM) to look at.
inline void keepShot(const tk::Picture& picture, const std::string& name) {
    const char* folder = std::getenv("SKYJUMP_SHOTS");
    if (!folder || !*folder) return;
    std::ofstream out(std::filesystem::path(folder) / (name + ".ppm"), std::ios::binary);
    out << "P6\n" << picture.width() << ' ' << picture.height() << "\n255\n";
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t p = picture.pixel(x, y);
            const char rgb[] = {char(p >> 16), char(p >> 8), char(p)};
            out.write(rgb, sizeof rgb);
        }
    }
}

// The program started as main() starts it, in a fresh application folder.
class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tk::null::dialogs() = {};
        writeStageFile(stages());
        const tk::Text appFolder = tk::appFolderFromNative(folder.path().u16string());
        program = std::make_unique<app::Program>(*tk::Application::instance(), sound, appFolder,
                                                 app::defaultStageFile(appFolder));
    }

    void TearDown() override {
        for (tk::Form* form : {static_cast<tk::Form*>(&program->frmInput()),
                               static_cast<tk::Form*>(&program->frmMain()),
                               static_cast<tk::Form*>(&program->frmLogo())}) {
            if (form->isLoaded()) form->Unload();
        }
        tk::null::advance(0ms);  // lets the windows go
        EXPECT_TRUE(tk::null::openWindows().empty());
    }

    // The windows a user sees now.
    static std::vector<NullWindow*> shownWindows() {
        std::vector<NullWindow*> shown;
        for (NullWindow* w : tk::null::openWindows()) {
            if (w->isVisible()) shown.push_back(w);
        }
        return shown;
    }

    virtual std::vector<tk::Text> stages() const { return kStages; }
    std::filesystem::path stageFile() const { return folder / "FF.wpx"; }
    void writeStageFile(const std::vector<tk::Text>& lines) {
        stagefile::StageTable table;
        for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_TRUE(table.setText(int(i), lines[i]));
        stagefile_test::writeBytes(stageFile(), stagefile::stageFileBytes(table));
    }

    // Start() and the logo's two seconds: the main window is up.
    // beforeMainShows runs while the logo shows.
    void startToMainWindow(const std::function<void()>& beforeMainShows = {}) {
        program->Start();
        if (beforeMainShows) beforeMainShows();
        tk::null::advance(std::chrono::milliseconds(app::FrmLogo::kLogoMs));
        mainWindow = tk::null::findWindow(kMainCaption);
        ASSERT_NE(mainWindow, nullptr) << "no main window after the logo's time";
        sound.effects.clear();
    }

    // Where the main window shows a client pixel: scaled by the window's
    // scale, or letterboxed on the screen in full screen.
    Point toOutput(Point client) const {
        const tk::Size clientSize{app::FrmMain::kClientWidth, app::FrmMain::kClientHeight};
        const Rect picture = mainWindow->isFullScreen()
                                 ? tk::Letterbox(clientSize, mainWindow->outputSize()).picture()
                                 : Rect(Point{0, 0}, mainWindow->outputSize());
        return {picture.left() + int((client.x + 0.5) * picture.width() / clientSize.width),
                picture.top() + int((client.y + 0.5) * picture.height() / clientSize.height)};
    }
    // A left click on the main window at a client pixel, wherever it shows.
    void clickMain(Point client) { mainWindow->click(toOutput(client)); }

    // Lets the game's frame timer tick n times.
    static void ticks(int n) { tk::null::advance(n * kTick); }

    // The runner's next four ticks bring it under column 1 from its start:
    // the apple of index target hangs there, the others in columns 2..9.
    void hangAppleOverTheStart(int target) {
        for (int i = 0; i < engine::kAppleCount; ++i) {
            auto& apple = state().Apples[i];
            apple.X = 50 + 54 * (i + 2);
            apple.Y = 40;
        }
        state().Apples[target].X = 104;  // column 1, centre 138
    }

    // Ticks until the runner's flight ends.
    void fly() {
        for (int i = 0; i < 30 && state().Frozen == tk::kFalse; ++i) ticks(1);
        ASSERT_EQ(state().Frozen, tk::kTrue) << "the flight did not end";
    }
    // Four ticks from START, a jump, the flight.
    void jumpAfterFourTicks() {
        ticks(4);
        clickMain(kJump);
        fly();
    }

    // A right press on a stage number: the editor's window.
    NullWindow* openEditor(int box) {
        mainWindow->press(tk::kRightButton, toOutput(stageBox(box)));
        mainWindow->release(tk::kRightButton, toOutput(stageBox(box)));
        const tk::Text caption =
            u"새싹 점프 " + tk::fromUtf8(std::to_string(box + 1)) + u"번 데이타 설정창";
        NullWindow* editor = tk::null::findWindow(caption);
        EXPECT_NE(editor, nullptr) << "no window " << u8(caption);
        return editor;
    }
    // Clicks a box of a window and types into it.
    static void typeInto(NullWindow& window, Point box, const tk::Text& text) {
        window.click(box);
        tk::null::NullTextBox* focused = window.focusedTextBox();
        ASSERT_NE(focused, nullptr) << "no text box at " << box.x << "," << box.y;
        focused->type(text);
    }

    app::FrmMain& main() { return program->frmMain(); }
    app::FrmInput& input() { return program->frmInput(); }
    engine::GameState& state() { return main().game().state(); }
    const app::FrmMain::Controls& controls() { return main().controls(); }
    // The hint word's label in client pixels: inside the hint panel's
    // one-pixel border.
    Rect hintWordRect() {
        const Rect panel = controls().Pic_Hint->rect();
        const Rect word = controls().Label4->rect();
        return word.translated(panel.left() + 1, panel.top() + 1);
    }
    std::vector<tk::Text>& messages() { return tk::null::dialogs().messages; }

    TempFolder folder;
    RecordingSound sound;
    std::unique_ptr<app::Program> program;
    NullWindow* mainWindow = nullptr;
};

}  // namespace flowtest
