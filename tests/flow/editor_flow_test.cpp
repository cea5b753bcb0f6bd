// The stage editor as a teacher uses it: opened by a right press on a stage
// number, typed into, saved to the stage file (code page 949, CR LF) or
// left; refusals and a save that cannot reach the file leave it open.

#include <string_view>

#include "flow_fixture.h"

namespace flowtest {
namespace {

// The stage file's lines without their CR LF; the file must end with one.
std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2) {
        lines.push_back(bytes.substr(from, end - from));
    }
    EXPECT_EQ(from, bytes.size()) << "the file does not end with CR LF";
    return lines;
}

class Editor : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        startToMainWindow();
    }

    // Opens the editor of a stage (0..9), checked the way a teacher sees it.
    NullWindow& open(int box) {
        NullWindow* window = openEditor(box);
        if (!window) throw std::runtime_error("no editor");
        return *window;
    }

    // Clicks a box and puts text in place of what it holds.
    static void replaceIn(NullWindow& window, Point box, const tk::Text& text) {
        window.click(box);
        tk::null::NullTextBox* focused = window.focusedTextBox();
        ASSERT_NE(focused, nullptr) << "no text box at " << box.x << "," << box.y;
        focused->setText(text);
    }

    void expectClosed() {
        EXPECT_FALSE(input().isLoaded());
        EXPECT_EQ(shownWindows(), std::vector<NullWindow*>{mainWindow});
        EXPECT_TRUE(mainWindow->isEnabled());
    }
};

TEST_F(Editor, ARightPressOpensItOwnedByTheMainWindowWithTheFirstBoxFocused) {
    NullWindow& editor = open(1);
    EXPECT_EQ(editor.frame().owner, mainWindow);
    EXPECT_EQ(editor.frame().style, tk::FrameStyle::ToolWindow);
    EXPECT_FALSE(mainWindow->isEnabled());
    EXPECT_EQ(editor.screen().size(),
              (tk::Size{app::FrmInput::kClientWidth, app::FrmInput::kClientHeight}));
    keepShot(editor.screen(), "editor");
    // The first in tab order is word 1, with the stage's first word.
    ASSERT_FALSE(editor.tabOrder().empty());
    tk::null::NullTextBox* focused = editor.focusedTextBox();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(static_cast<tk::backend::NativeControl*>(focused), editor.tabOrder().front());
    EXPECT_TRUE(focused->rect().contains(editorWord(1)));
    EXPECT_EQ(u8(focused->text()), "야옹");
    // Each box holds its field of the line.
    const char* const fields[] = {"야옹", "수염", "털", "꼬리", "발톱", "생선", "낮잠", "집"};
    for (int word = 1; word <= 8; ++word) {
        editor.click(editorWord(word));
        ASSERT_NE(editor.focusedTextBox(), nullptr);
        EXPECT_EQ(u8(editor.focusedTextBox()->text()), fields[word - 1]) << "word " << word;
    }
    editor.click(kEditorAnswer);
    EXPECT_EQ(u8(editor.focusedTextBox()->text()), "고양이");
    // Behind it the main window takes no click.
    clickMain(kStart);
    EXPECT_EQ(u8(state().GameMode), "ready");
    EXPECT_EQ(int(program->shared().EditIndex), 1);
    EXPECT_EQ(int(program->shared().StageIndex), 0);
}

TEST_F(Editor, TypedKoreanIsSavedInCp949WithCrLfAndOnlyItsLineChanges) {
    const std::string before = readBytes(stageFile());
    NullWindow& editor = open(4);  // an empty stage
    typeInto(editor, kEditorAnswer, u"바다");
    const char16_t* const words[] = {u"파도",    u"모래", u"조개", u"갈매기",
                                     u"  등대 ", u"배",   u"섬",   u"물결"};
    for (int word = 1; word <= 8; ++word) typeInto(editor, editorWord(word), words[word - 1]);
    editor.click(kEditorSave);
    expectClosed();

    // "바다;파도;모래;조개;갈매기;등대;배;섬;물결;" in code page 949: the
    // words' outer spaces trimmed.
    constexpr std::string_view kSaved =
        "\xB9\xD9\xB4\xD9;\xC6\xC4\xB5\xB5;\xB8\xF0\xB7\xA1;\xC1\xB6\xB0\xB3;"
        "\xB0\xA5\xB8\xC5\xB1\xE2;\xB5\xEE\xB4\xEB;\xB9\xE8;\xBC\xB6;\xB9\xB0\xB0\xE1;";
    std::vector<std::string> expected = fileLines(before);
    ASSERT_EQ(expected.size(), 10u);
    expected[4] = kSaved;
    std::string expectedBytes;
    for (const std::string& line : expected) expectedBytes += line + "\r\n";
    EXPECT_EQ(readBytes(stageFile()), expectedBytes);

    // Chosen now, the stage plays the saved words.
    clickMain(stageBox(4));
    EXPECT_EQ(u8(controls().Label8->caption()), "바다");
    EXPECT_EQ(u8(controls().Label_Answer[4].caption()), "등대");
}

// Cancelled or closed, the editor leaves the file and the stage as they were.
TEST_F(Editor, CancelAndTheCloseBoxLeaveTheFileUntouched) {
    const std::string before = readBytes(stageFile());
    const tk::Text line = program->shared().StageData.text(1);
    struct Leave {
        const char* how;
        void (*leave)(NullWindow&);
    };
    const Leave ways[] = {
        {"취소", [](NullWindow& editor) { editor.click(kEditorCancel); }},
        {"the close box", [](NullWindow& editor) { editor.close(); }},
    };
    for (const Leave& way : ways) {
        SCOPED_TRACE(way.how);
        NullWindow& editor = open(1);
        typeInto(editor, kEditorAnswer, u"바뀜");
        typeInto(editor, editorWord(3), u"바뀜");
        way.leave(editor);
        expectClosed();
        EXPECT_EQ(readBytes(stageFile()), before);
        EXPECT_EQ(u8(program->shared().StageData.text(1)), u8(line));
    }
    // Opened again, it is built afresh from the stage.
    NullWindow& editor = open(1);
    editor.click(kEditorAnswer);
    EXPECT_EQ(u8(editor.focusedTextBox()->text()), "고양이");
}

struct Refusal {
    const char* name;
    int field;  // 0 the answer, 1..8 the words
    const char16_t* typed;
    const char* message;
};

// What the file cannot store is refused and named; the editor stays open.
const Refusal kRefusals[] = {
    {"a semicolon", 1, u"ab;cd", "단어 1에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)"},
    {"a semicolon in the answer", 0, u"고;양이",
     "정답에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)"},
    {"no code in 949", 3, u"😀", "단어 3에 쓸 수 없는 글자가 있습니다: \"😀\""},
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refused : public Editor, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, TheEditorStaysOpenWithTheMessageAndTheFileUntouched) {
    const Refusal& c = GetParam();
    const std::string before = readBytes(stageFile());
    const tk::Text line = program->shared().StageData.text(1);
    NullWindow& editor = open(1);
    typeInto(editor, c.field == 0 ? kEditorAnswer : editorWord(c.field), c.typed);
    editor.click(kEditorSave);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(u8(messages()[0]), "새싹 점프");
    EXPECT_EQ(u8(messages()[1]), c.message);
    EXPECT_EQ(tk::null::findWindow(input().caption()), &editor);
    EXPECT_FALSE(mainWindow->isEnabled());
    EXPECT_EQ(readBytes(stageFile()), before);
    EXPECT_EQ(u8(program->shared().StageData.text(1)), u8(line));
}

INSTANTIATE_TEST_SUITE_P(Characters, Refused, ::testing::ValuesIn(kRefusals), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (ch == ' ') ch = '_';
    }
    return name;
});

// A folder where the stage file was: the save fails, says so, and the
// editor stays open with what was typed.
// The stage on show takes its saved words at once when no round is under
// way; during a round they wait for its next round, and the editor says so.
// Either way the apples and the points stay as they were.
TEST_F(Editor, SavingTheStageOnShowShowsItsWordsOrSaysWhenTheyWillShow) {
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "during a round" : "between rounds");
        clickMain(stageBox(0));
        if (playing) clickMain(kStart);
        state().Score = 130;
        const auto apples = state().Apples;
        NullWindow& editor = open(0);
        replaceIn(editor, kEditorAnswer, u"배나무");
        editor.click(kEditorSave);
        expectClosed();
        EXPECT_EQ(u8(program->shared().StageData.text(0)).rfind("배나무;", 0), 0u);
        EXPECT_EQ(u8(controls().Label8->caption()), playing ? "사과" : "배나무");
        EXPECT_EQ(int(state().Score), 130);
        for (int i = 0; i < engine::kAppleCount; ++i) {
            EXPECT_EQ(int(state().Apples[i].X), int(apples[i].X));
            EXPECT_EQ(int(state().Apples[i].Y), int(apples[i].Y));
        }
        if (playing) {
            ASSERT_EQ(messages().size(), 2u);  // the title, then the text
            EXPECT_EQ(u8(messages()[0]), "새싹 점프");
            EXPECT_NE(u8(messages()[1]).find("다음에 시작할 때부터"), std::string::npos);
        } else {
            EXPECT_TRUE(messages().empty());
        }
        messages().clear();
        writeStageFile(stages());
        program->shared().StageData.setText(0, stages()[0]);
        clickMain(kShowAnswer);
        clickMain(kAway);
    }
}

// A word too long to show whole, even at the smallest size the panels draw
// it, is saved as typed, and the editor names its box.
TEST_F(Editor, AWordTooLongToShowWholeIsSavedAndNamed) {
    const std::u16string longWord(40, u'긴');
    NullWindow& editor = open(1);
    replaceIn(editor, editorWord(3), longWord);
    replaceIn(editor, kEditorAnswer, u"고양이과 동물");
    editor.click(kEditorSave);
    expectClosed();
    const std::vector<std::u16string> saved =
        stagefile::splitStageLine(program->shared().StageData.text(1));
    ASSERT_GT(saved.size(), 3u);
    EXPECT_EQ(saved[3], longWord);
    ASSERT_EQ(messages().size(), 2u);  // the title, then the text
    const std::string message = u8(messages()[1]);
    EXPECT_NE(message.find("단어 3"), std::string::npos) << message;
    EXPECT_EQ(message.find("정답"), std::string::npos) << "the answer fits: " << message;
}

TEST_F(Editor, ASaveThatCannotReachTheFileSaysSoAndStaysOpen) {
    std::filesystem::remove(stageFile());
    std::filesystem::create_directory(stageFile());
    NullWindow& editor = open(1);
    typeInto(editor, editorWord(1), u"멍멍");
    editor.click(kEditorSave);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(u8(messages()[0]), "새싹 점프");
    EXPECT_NE(u8(messages()[1]).find("저장하지 못했습니다"), std::string::npos)
        << u8(messages()[1]);
    EXPECT_EQ(tk::null::findWindow(input().caption()), &editor);
    EXPECT_FALSE(mainWindow->isEnabled());
    EXPECT_TRUE(std::filesystem::is_directory(stageFile()));
    editor.click(editorWord(1));
    EXPECT_EQ(u8(editor.focusedTextBox()->text()), "야옹멍멍");
    // The table holds the new line for the rest of the run.
    EXPECT_EQ(u8(program->shared().StageData.text(1)).rfind("고양이;야옹멍멍;", 0), 0u);
}

// A save cut short by an error (here a stage number the table does not
// have) still says it was not saved; the file is left as it was.
TEST_F(Editor, ASaveCutShortByAnErrorSaysItWasNotSaved) {
    const std::string before = readBytes(stageFile());
    NullWindow& editor = open(1);
    program->shared().EditIndex = stagefile::kStageCount + 5;
    editor.click(kEditorSave);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(u8(messages()[1]), "스테이지 파일을 저장하지 못했습니다: 알 수 없는 오류");
    EXPECT_EQ(tk::null::findWindow(input().caption()), &editor);
    EXPECT_EQ(readBytes(stageFile()), before);
}

// A row copied from a spreadsheet, pasted into a box, fills it and the boxes after it.
TEST_F(Editor, APastedSpreadsheetRowFillsTheBoxesFromTheOneClicked) {
    NullWindow& editor = open(4);
    editor.click(editorWord(6));
    editor.focusedTextBox()->paste(u"가\t나\t다\r\n라\r\n");
    const char* const want[] = {"", "", "", "", "", "가", "나", "다"};
    for (int word = 1; word <= 8; ++word) {
        editor.click(editorWord(word));
        EXPECT_EQ(u8(editor.focusedTextBox()->text()), want[word - 1]) << "word " << word;
    }
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(u8(messages()[1]), "여러 줄 가운데 첫 줄만 넣었습니다.");
}

}  // namespace
}  // namespace flowtest
