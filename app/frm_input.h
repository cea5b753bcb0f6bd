#pragma once
// The stage editor: one stage's answer and eight hint words, saved to the
// stage table and the stage file. Built afresh at every opening.
//
// Its controls by their designed names (see docs/conventions.md):
//   Frame7, Label13  the band at the top and its instruction
//   Frame2           the frame of the eight word boxes
//   Word(0..7)       the hint word boxes 1 to 8, on the rounded WordBox(0..7)
//   Line1            the line between the words and the answer
//   Label1, Text1    the answer's caption (정답) and box
//   Picture2         the band at the bottom that holds the buttons
//   Command2         저장하기 (save)     Command1  취소 (cancel)

#include <functional>

#include "toolkit/control_array.h"
#include "toolkit/form.h"
#include "toolkit/types.h"

namespace stagefile {
struct StageWords;
}

namespace app {

class Program;

class FrmInput : public tk::Form {
  public:
    explicit FrmInput(Program& program);

    static constexpr int kClientWidth = 517;
    static constexpr int kClientHeight = 413;

    // Where a failed save tells the user why; shows a message box by default.
    void setMessageSink(std::function<void(const tk::Text&)> sink) {
        messageSink_ = std::move(sink);
    }

    void Command1_Click();  // cancel
    void Command2_Click();  // save
    // A paste into the box of field (0 the answer, 1..8 the words): a row
    // copied from a spreadsheet fills that box and the ones after it; true
    // when it was such a row, false for plain text, which the box pastes itself.
    bool Box_Paste(int field, const tk::Text& text);

    struct Controls {
        tk::GroupFrame* Frame7 = nullptr;
        tk::Label* Label13 = nullptr;
        tk::GroupFrame* Frame2 = nullptr;
        tk::ControlArray<tk::TextBox> Word;
        tk::ControlArray<tk::Shape> WordBox;
        tk::Line* Line1 = nullptr;
        tk::Label* Label1 = nullptr;
        tk::TextBox* Text1 = nullptr;
        tk::PictureBox* Picture2 = nullptr;
        tk::CommandButton* Command1 = nullptr;
        tk::CommandButton* Command2 = nullptr;
    };
    const Controls& controls() const { return c_; }

  protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(tk::Int16& cancel) override;

  private:
    void Set_Data();
    void enableMain();
    // What the user should know after a save: words the main window cannot
    // show whole, and words that show only from the stage's next round.
    tk::Text savedNotes(const stagefile::StageWords& stage);
    tk::TextBox& fieldBox(int field);

    Program& program_;
    Controls c_;
    std::function<void(const tk::Text&)> messageSink_;
};

}  // namespace app
