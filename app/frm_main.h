#pragma once
// The main window: the play field, the hot spots over the painted buttons and
// stage numbers, and the hint, answer and score panels. Its handlers wire
// clicks and the frame timer to the game engine.
//
// Its controls by their designed names (see docs/conventions.md):
//   Label3          START (hot spot)        Label6     the jump button (hot spot)
//   Label1          정답보기 (hot spot)      Label2     점수보기 (hot spot)
//   Label_End       END (hot spot)          GBox(0..9) the stage numbers 1 to 10
//   Pic_Main        the play field shown    Pic_SRC    the frame being composed
//   Pic_BG          the bare field          Pic_Apple  the apple sheet
//   Pic_Run(0..2)   the runner's sheets: right, left, in flight
//   Pic_Hint        the hint panel          Label4     its word; Label9 closes it
//   Pic_Good        the answer panel        Label8     the answer, on Shape1's white box
//   Label_Answer(0..7) the eight hint words on the answer panel; Label7 closes it
//   Pic_Score       the score panel         Label5     the points; Label10 closes it
//   Timer1          the 50 ms frame tick

#include <array>
#include <memory>

#include "app/main_pictures.h"
#include "engine/game.h"
#include "engine/main_window_port.h"
#include "toolkit/control_array.h"
#include "toolkit/cursor.h"
#include "toolkit/form.h"
#include "toolkit/types.h"

namespace app {

class Program;

class FrmMain : public tk::Form, public engine::MainWindowPort {
  public:
    explicit FrmMain(Program& program);
    ~FrmMain() override;

    static constexpr int kClientWidth = 1024;
    static constexpr int kClientHeight = 768;
    static constexpr int kTickMs = 50;

    // The game; only while the window is loaded.
    engine::Game& game() { return *game_; }

    // The handlers, by their designed names.
    void GBox_Click(int index);
    void GBox_MouseDown(int index, const tk::MouseEvent& event);
    void Label1_Click();
    void Label2_Click();
    void Label7_Click();
    void Label9_Click();
    void Label10_Click();
    void Label_End_Click();

    // The controls, for the handlers and for tests; valid while loaded.
    struct Controls {
        tk::PictureBox* Pic_Score = nullptr;
        tk::PictureBox* Pic_Good = nullptr;
        tk::PictureBox* Pic_Hint = nullptr;
        tk::PictureBox* Pic_SRC = nullptr;
        tk::PictureBox* Pic_Apple = nullptr;
        tk::ControlArray<tk::PictureBox> Pic_Run;
        tk::PictureBox* Pic_Main = nullptr;
        tk::PictureBox* Pic_BG = nullptr;
        tk::Timer* Timer1 = nullptr;
        tk::Label* Label1 = nullptr;
        tk::Label* Label2 = nullptr;
        tk::Label* Label3 = nullptr;
        tk::Label* Label4 = nullptr;
        tk::Label* Label5 = nullptr;
        tk::Label* Label6 = nullptr;
        tk::Label* Label7 = nullptr;
        tk::Label* Label8 = nullptr;
        tk::Label* Label9 = nullptr;
        tk::Label* Label10 = nullptr;
        tk::Label* Label_End = nullptr;
        tk::Shape* Shape1 = nullptr;
        tk::ControlArray<tk::Label> Label_Answer;
        tk::ControlArray<tk::Label> GBox;
    };
    const Controls& controls() const { return c_; }

    // A stage's words saved by the editor: the stage on show shows them at
    // once when no round is under way. False when a round is, and the new
    // words show from that stage's next round.
    bool stageSaved(int index);
    // Whether a field's word (0 the answer, 1 to 8 the hint words) shows
    // whole on the panels, at no less than the smallest size they shrink to.
    bool showsWhole(int field, const tk::Text& word) const;

  protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    // A presenter's clicker steps the play on; Ctrl+O and Ctrl+E open and
    // save lessons as the menu does.
    void Form_KeyDown(tk::Key key) override;
    // The menu of lessons and full screen.
    void Form_ContextMenu() override;
    // A lesson dropped from a file manager is opened.
    void Form_FilesDropped(const std::vector<std::filesystem::path>& files) override;

  private:
    void designPanels(const tk::Cursor& hand);
    void designPictures(MainPictures& pictures);
    void designHotSpots(const tk::Cursor& hand);
    void Display_Data();
    // Whether another lesson may be opened now: not during a round, nor while
    // a panel shows the lesson in play.
    bool lessonCanChange() const;

    // What the engine changes on this window.
    tk::Text answerCaption(int n) override;
    void setHintCaption(const tk::Text& text) override;
    void setHintPanelVisible(bool visible) override;
    void setStageIndex(int index) override;
    void showStageWords() override;
    void setAnswerPanelVisible(bool visible) override;
    void setScoreCaption(const tk::Text& text) override;
    void setScorePanelVisible(bool visible) override;
    void enableTimer() override;
    void doEvents() override;

    Program& program_;
    Controls c_;
    std::unique_ptr<engine::Game> game_;
};

}  // namespace app
