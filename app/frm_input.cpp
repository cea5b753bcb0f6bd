/*
 * Builds the stage editor window and moves one stage's answer and eight words between its boxes
 * and the shared stage table. Design creates every control afresh each time the window opens.
 * Form_Load then fills the boxes from the stage line at the shared EditIndex, and Form_Resize puts
 * that stage's number in the caption. Saving gathers the boxes into a StageWords and hands it to
 * stagefile::saveStage with the stage file path; on success it shows any notes from savedNotes,
 * re-enables the main window and unloads. A paste holding tabs or line ends is spread over the box
 * it lands in and the boxes after it.
 */
#include "app/frm_input.h"

#include <array>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "app/game_fonts.h"
#include "app/program.h"
#include "data/lesson_sheet.h"
#include "data/stage_file.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"

namespace app {

namespace {

constexpr tk::Color kBackColor{192, 255, 192};
constexpr tk::Color kBandColor{0, 192, 0};
constexpr tk::Color kBoxBorder{0, 0, 255};
constexpr tk::Color kBoxFill{255, 255, 255};
constexpr tk::Color kLineColor{0, 0, 0};

constexpr tk::Rect kFrame7Rect{8, 6, 499, 41};
constexpr tk::Rect kLabel13Rect{8, 16, 545, 17};
constexpr tk::Rect kFrame2Rect{36, 54, 433, 283};
constexpr tk::Rect kPicture2Rect{8, 352, 499, 49};
constexpr tk::Rect kCommand2Rect{256, 360, 121, 33};
constexpr tk::Rect kCommand1Rect{386, 360, 113, 33};

// Inside Frame2: the word boxes and the rounded rectangles behind them.
constexpr int kWordWidth = 187;
constexpr int kWordHeight = 29;
constexpr std::array<tk::Point, 8> kWordAt{
    tk::Point{14, 20},  tk::Point{14, 64},  tk::Point{14, 110},  tk::Point{14, 156},
    tk::Point{224, 20}, tk::Point{224, 64}, tk::Point{226, 110}, tk::Point{226, 156}};
// Each rounded box starts 4 units left of and 6 above its text box and is 8 wider and 10 taller,
// so it frames the text with 4 units at each side, 6 above and 4 below.
constexpr int kWordBoxWidth = 195;
constexpr int kWordBoxHeight = 39;
constexpr std::array<tk::Point, 8> kWordBoxAt{
    tk::Point{10, 14},  tk::Point{10, 58},  tk::Point{10, 104},  tk::Point{10, 150},
    tk::Point{220, 14}, tk::Point{220, 58}, tk::Point{222, 104}, tk::Point{222, 150}};
constexpr tk::Point kLineFrom{20, 202};
constexpr tk::Point kLineTo{410, 202};
constexpr tk::Rect kLabel1Rect{34, 228, 119, 35};
constexpr tk::Rect kText1Rect{166, 222, 247, 43};

// Tab order as designed; only the boxes and buttons take focus.
constexpr int kWord0Tab = 1;
constexpr int kCommand1Tab = 2;
constexpr int kCommand2Tab = 3;
// Word slots 1 to 7 take tab indices 7 to 13 through kWord1Tab + i - 1, so the answer box at 14
// comes right after the last word.
constexpr int kWord1Tab = 7;
constexpr int kText1Tab = 14;

constexpr double kWordPoints = 20.25;
constexpr double kLabel1Points = 24;
constexpr double kText1Points = 27.75;
constexpr double kButtonPoints = 12;

tk::Font editorFace(double points, bool bold = false) {
    return tk::Font{kEditorFace, points, bold};
}

}  // namespace

// Every message this window gives goes through messageSink_, so replacing it with setMessageSink
// catches them all.
FrmInput::FrmInput(Program& program) : program_(program) {
    messageSink_ = [this](const tk::Text& message) {
        // The program's title, rather than the editor's caption.
        tk::showMessage(*this, kProgramTitle, message);
    };
}

void FrmInput::Design() {
    // Resets c_ so that no pointer or array entry from an earlier build is kept into this one.
    c_ = Controls{};
    setClientSize(kClientWidth, kClientHeight);
    setFrameStyle(tk::FrameStyle::ToolWindow);
    // In front of the main window, which it disables while open.
    setOwner(&program_.frmMain());
    setBackColor(kBackColor);
    setIcon(program_.icons());
    setCaption(u"새싹 점프 문제 입력창");
    tk::Container& client = this->client();

    c_.Frame7 = &client.addGroupFrame(kFrame7Rect, kBackColor, tk::FrameBorder::Flat);
    c_.Label13 =
        &c_.Frame7->addLabel(kLabel13Rect, u"새싹 점프에 들어갈 단어와 정답을 입력하여 주십시요");
    c_.Label13->setAlignment(tk::TextAlign::Left);

    c_.Frame2 = &client.addGroupFrame(kFrame2Rect, kBackColor);
    for (int i = 0; i < int(kWordAt.size()); ++i) {
        tk::Shape& box =
            c_.Frame2->addShape(tk::Rect(kWordBoxAt[i], tk::Size{kWordBoxWidth, kWordBoxHeight}));
        box.setFillColor(kBoxFill);
        box.setBorderColor(kBoxBorder);
        box.setBorderWidth(1);
        c_.WordBox.set(i, box);
        tk::TextBox& word =
            c_.Frame2->addTextBox(tk::Rect(kWordAt[i], tk::Size{kWordWidth, kWordHeight}));
        word.setFont(editorFace(kWordPoints));
        // Slot 0 takes tab 1; any other slot i takes 7 + i - 1, e.g. slot 3 gets 9.
        word.setTabIndex(i == 0 ? kWord0Tab : kWord1Tab + i - 1);
        // Fields count the answer as 0, so word slot i is field i + 1, the same numbering fieldBox
        // uses.
        word.onPaste([this, i](const tk::Text& text) { return Box_Paste(i + 1, text); });
        c_.Word.set(i, word);
    }
    c_.Line1 = &c_.Frame2->addLine(kLineFrom.x, kLineFrom.y, kLineTo.x, kLineTo.y);
    c_.Line1->setColor(kLineColor);
    c_.Label1 = &c_.Frame2->addLabel(kLabel1Rect, u"정답");
    c_.Label1->setFont(editorFace(kLabel1Points));
    c_.Text1 = &c_.Frame2->addTextBox(kText1Rect);
    c_.Text1->setFont(editorFace(kText1Points));
    c_.Text1->setTabIndex(kText1Tab);
    c_.Text1->onPaste([this](const tk::Text& text) { return Box_Paste(0, text); });
    c_.Text1->setSunkenEdge(true);  // only the word boxes are flat

    c_.Picture2 = &client.addPictureBox(kPicture2Rect, kBandColor, tk::Border::Flat);
    c_.Command2 = &client.addCommandButton(kCommand2Rect, u"저장하기");
    c_.Command2->setFont(editorFace(kButtonPoints, true));
    c_.Command2->setTabIndex(kCommand2Tab);
    c_.Command2->onClick([this] { Command2_Click(); });
    c_.Command1 = &client.addCommandButton(kCommand1Rect, u"취소");
    c_.Command1->setFont(editorFace(kButtonPoints, true));
    c_.Command1->setTabIndex(kCommand1Tab);
    c_.Command1->onClick([this] { Command1_Click(); });
    applyTabOrder();
}

void FrmInput::Form_Load() {
    tk::trapSteps([&] { Set_Data(); });
}

// Reads the line at EditIndex (the stage being edited, not the one in play), putting field 0 in
// the answer box and fields 1 to kWordCount in word slots 0 to kWordCount - 1. A field stageField
// does not return leaves that box's text as it is.
void FrmInput::Set_Data() {
    const Shared& shared = program_.shared();
    const std::vector<std::u16string> pieces =
        stagefile::splitStageLine(shared.StageData.text(shared.EditIndex));
    auto fill = [&](int field, tk::TextBox& box) {
        if (const auto value = stagefile::stageField(pieces, field)) box.setText(*value);
    };
    tk::trapSteps([&] { fill(0, *c_.Text1); });
    for (int i = 0; i < stagefile::kWordCount; ++i) {
        tk::trapSteps([&] { fill(i + 1, c_.Word[i]); });
    }
}

void FrmInput::Form_Resize() {
    tk::trapSteps([&] {
        // EditIndex counts from 0, so index 4 is shown as stage 5; this caption replaces the one
        // Design set.
        const int stageNumber = int(program_.shared().EditIndex) + 1;
        setCaption(u"새싹 점프 " + tk::fromUtf8(std::to_string(stageNumber)) + u"번 데이타 설정창");
    });
}

void FrmInput::Command2_Click() {
    Shared& shared = program_.shared();
    stagefile::StageWords stage;
    stagefile::SaveResult result;
    // The first step copies the answer and all kWordCount words out of the boxes; the second saves
    // them to the shared stage table and to the stage file at stageFilePath.
    tk::trapSteps(
        [&] {
            stage.answer = c_.Text1->text();
            for (int i = 0; i < stagefile::kWordCount; ++i)
                stage.words[std::size_t(i)] = c_.Word[i].text();
        },
        [&] {
            result = stagefile::saveStage(shared.StageData, shared.EditIndex, stage,
                                          program_.stageFilePath());
        });
    // A save that did not reach the file keeps the editor open with the
    // user's words, and says why; one cut short by an error says it too.
    if (!result.ok) {
        // An unsuccessful result with no message, such as one whose save step did not finish, gets
        // the general not-saved text built from a default FileError.
        if (result.message.empty()) result.message = stagefile::notSavedMessage(tk::FileError{});
        tk::trapSteps([&] { messageSink_(result.message); });
        // Returning here keeps the editor open with the user's words in the boxes, and the main
        // window stays disabled.
        return;
    }
    if (const tk::Text notes = savedNotes(stage); !notes.empty())
        tk::trapSteps([&] { messageSink_(notes); });
    // The main window is re-enabled before the editor unloads; notes, if any, were shown before
    // that.
    tk::trapSteps([&] { enableMain(); }, [&] { Unload(); });
}

// Lists, comma-separated, the name of each field the main window cannot show whole, and asks
// stageSaved whether the stage took the new words now. stageSaved also refreshes the main window's
// panels when the edited stage is on show with no round under way; a false answer adds the note
// that the words show from the next start. When both notes are present they are joined by a line
// break.
tk::Text FrmInput::savedNotes(const stagefile::StageWords& stage) {
    FrmMain& main = program_.frmMain();
    tk::Text tooLong;
    // The bound is <= because field 0 is the answer and the words take fields 1 to kWordCount.
    for (int field = 0; field <= stagefile::kWordCount; ++field) {
        const tk::Text& word = field == 0 ? stage.answer : stage.words[std::size_t(field - 1)];
        if (main.showsWhole(field, word)) continue;
        // The separator goes before every name but the first, so two long fields give their two
        // names with one comma between them.
        tooLong += (tooLong.empty() ? u"" : u", ") + stagefile::fieldName(field);
    }
    tk::Text notes;
    if (!main.stageSaved(program_.shared().EditIndex))
        notes = u"저장했습니다. 바뀐 낱말은 이 스테이지를 다음에 시작할 때부터 보입니다.";
    if (!tooLong.empty()) {
        if (!notes.empty()) notes += u"\n";
        notes +=
            u"글자가 길어 화면에 다 보이지 않는 칸이 있습니다: " + tooLong + u". 저장은 했습니다.";
    }
    return notes;
}

// Plain text returns false here and the box pastes it itself.
bool FrmInput::Box_Paste(int field, const tk::Text& text) {
    // One cell of text types as usual; tabs and line ends come from a spreadsheet.
    if (text.find_first_of(u"\t\r\n") == tk::Text::npos) return false;
    const stagefile::PastedCells pasted = stagefile::pastedCells(text);
    int leftOut = 0;
    for (std::size_t k = 0; k < pasted.cells.size(); ++k) {
        // Cell k goes to field + k: three cells pasted into field 7 fill fields 7 and 8, and the
        // third counts as left out unless it is empty.
        const int target = field + int(k);
        if (target > stagefile::kWordCount) {
            if (!pasted.cells[k].empty()) ++leftOut;
            continue;
        }
        tk::trapSteps([&] { fieldBox(target).setText(pasted.cells[k]); });
    }
    tk::Text message;
    // A laterRows count above zero means the paste held more rows than the first, and only the
    // first row's cells were placed.
    if (pasted.laterRows > 0) message = u"여러 줄 가운데 첫 줄만 넣었습니다.";
    if (leftOut > 0) {
        if (!message.empty()) message += u"\n";
        message += u"남은 칸 " + tk::fromUtf8(std::to_string(leftOut)) + u"개는 넣지 않았습니다.";
    }
    if (!message.empty()) tk::trapSteps([&] { messageSink_(message); });
    // True even when no cell was placed, so the box does not paste the raw text with its tabs.
    return true;
}

// Field 0 is the answer box and 1 to kWordCount are word slots 0 to kWordCount - 1; callers must
// keep field within 0 to kWordCount.
tk::TextBox& FrmInput::fieldBox(int field) { return field == 0 ? *c_.Text1 : c_.Word[field - 1]; }

void FrmInput::Command1_Click() {
    // Cancel saves nothing: the stage table and file stay as they were, and only the main window
    // is re-enabled before unloading.
    tk::trapSteps([&] { enableMain(); }, [&] { Unload(); });
}

// Re-enables the main window however the editor is closed; cancel is left untouched.
void FrmInput::Form_Unload(tk::Int16& /*cancel*/) { enableMain(); }

void FrmInput::enableMain() { program_.frmMain().setEnabled(true); }

}  // namespace app
