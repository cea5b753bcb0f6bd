// Lessons opened and saved from the main window: its menu, Ctrl+O and Ctrl+E,
// files dropped on it, and a spreadsheet named on the command line.

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/lessons.h"
#include "app_fixture.h"
#include "data/lesson_sheet.h"
#include "toolkit/qt/native.h"

namespace apptest {
namespace {

// Returns the whole file, or an empty array when it cannot be opened, so output the program failed
// to write makes the comparisons fail rather than stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT inside this void helper returns only from the helper, so the calling test goes on even
// if the file could not be created; opening write-only truncates, which lets a test overwrite a
// sheet with shorter content.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Goes through UTF-16 so the Korean file names reach std::filesystem::path without depending on
// the narrow character encoding.
std::filesystem::path native(const QString& path) { return path.toStdU16String(); }

// A UTF-8 byte-order mark, a header row and two lesson rows. The quoted third field keeps its
// comma as one word, and the last row is shorter than the header. The header is not a stage: once
// the sheet is opened, stage 0 holds the second row, "봄".
constexpr char kSpringSheet[] =
    "\xEF\xBB\xBF"
    "정답,단어1,단어2\r\n봄,새싹,\"개나리, 진달래\"\r\n여름,수박\r\n";

// Every dialog the program would show is replaced by a lambda that records what it was offered and
// returns the matching field, so a test sets menuChoice, toOpen or toSave before the click or key
// that raises the dialog.
class LessonTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        app::UserDialogs& dialogs = program->dialogs();
        // menuChoice is returned as it stands, so a test that sets nothing answers every menu with
        // an empty optional.
        dialogs.menu = [this](tk::Form&, const std::vector<tk::MenuItem>& items) {
            menus.push_back(items);
            return menuChoice;
        };
        dialogs.lessonToOpen = [this](tk::Form&) { return toOpen; };
        // The suggested path is kept so a test can check the name the program proposes before
        // saving.
        dialogs.sheetToSave = [this](tk::Form&, const std::filesystem::path& suggested) {
            suggestions.push_back(suggested);
            return toSave;
        };
        dialogs.message = [this](tk::Form&, const tk::Text& text) { messages << q(text); };
    }

    // Sends a drag-enter and then a drop, both carrying one local-file URL and both at the same
    // point of the main window's native widget.
    void drop(const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QWidget* window = tk::qt::nativeWidget(main());
        // As a drag arrives: Qt drops only on the widget that took the drag's entering.
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }
    void key(Qt::Key k) { QTest::keyClick(tk::qt::nativeWidget(main()), k, Qt::ControlModifier); }
    // Label8 shows the current stage's answer, which is field 0 of its stage text.
    QString answerShown() { return q(controls().Label8->caption()); }

    // Holds one entry per menu shown, each the full item list, so a test can check both how many
    // menus opened and what the last one offered.
    std::vector<std::vector<tk::MenuItem>> menus;
    std::optional<int> menuChoice;
    std::optional<std::filesystem::path> toOpen;
    std::optional<std::filesystem::path> toSave;
    std::vector<std::filesystem::path> suggestions;
    QStringList messages;
};

// Each case starts with an empty menu list. A right press on a stage number opens the editor
// instead, and the main window stays disabled while the editor is loaded, so the editor is
// unloaded to let the next case's click through.
TEST_F(LessonTest, ARightPressOffTheStageNumbersOpensTheMenu) {
    struct Case {
        const char* name;
        QPoint at;
        bool menu;
    };
    const Case cases[] = {
        {"the play field", {300, 300}, true},
        {"START's hot spot", kStart, true},
        {"the background", {10, 10}, true},
        {"a stage number", stageBox(2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menus.clear();
        clickMain(c.at, Qt::RightButton);
        EXPECT_EQ(menus.size(), c.menu ? 1u : 0u);
        EXPECT_EQ(input().isLoaded(), !c.menu);
        if (input().isLoaded()) input().Unload();
    }
    // The items are checked on a menu opened after the loop, on the play field, when no editor is
    // loaded.
    clickMain({300, 300}, Qt::RightButton);
    ASSERT_FALSE(menus.empty());
    const std::vector<tk::MenuItem>& items = menus.back();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(q(items[0].caption), "수업 파일 열기…");
    EXPECT_EQ(q(items[0].shortcut), "Ctrl+O");
    EXPECT_EQ(q(items[1].caption), "스프레드시트로 저장…");
    EXPECT_EQ(q(items[1].shortcut), "Ctrl+E");
    EXPECT_EQ(q(items[2].caption), "전체 화면");
    EXPECT_EQ(q(items[2].shortcut), "F11");
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[2].checked);
}

TEST_F(LessonTest, ASpreadsheetOpenedFromTheMenuBecomesTheLessonFromStageOne) {
    const QString sheet = dir.path() + "/봄.csv";
    writeAll(sheet, kSpringSheet);
    toOpen = native(sheet);
    menuChoice = 0;
    clickMain({300, 300}, Qt::RightButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(program->stageFilePath(), native(dir.path() + "/봄.wpx"));
    EXPECT_EQ(answerShown(), "봄");
    EXPECT_EQ(q(controls().Label_Answer[1].caption()), "개나리, 진달래");
    EXPECT_EQ(program->shared().StageIndex, 0);
    EXPECT_EQ(sound.effects().back(), "\\box.wav");

    // The editor now saves into the new lesson.
    clickMain(stageBox(1), Qt::RightButton);
    // The right press on stage number 1 opened the editor on the sheet's second row. Word[1] is
    // the third field, after the answer and Word[0], and Command2 saves and closes. The stage file
    // read back pads each row to ten fields, leaving the empty ones as bare semicolons.
    ASSERT_TRUE(input().isLoaded());
    EXPECT_EQ(q(input().controls().Text1->text()), "여름");
    input().controls().Word[1].setText(u"참외");
    input().Command2_Click();
    EXPECT_FALSE(input().isLoaded());
    stagefile::StageTable saved;
    stagefile::loadStageFile(native(dir.path() + "/봄.wpx"), saved);
    EXPECT_EQ(q(saved.text(1)), "여름;수박;참외;;;;;;;");
    EXPECT_EQ(q(saved.text(0)), "봄;새싹;개나리, 진달래;;;;;;;");
}

// START begins a round first. toOpen and menuChoice are set as if opening were wanted, so only the
// guards keep the default lesson: the menu offers opening greyed, and Ctrl+O and a dropped sheet
// change nothing.
TEST_F(LessonTest, NoOtherLessonOpensDuringARoundOrUnderAPanel) {
    const QString sheet = dir.path() + "/봄.csv";
    writeAll(sheet, kSpringSheet);
    toOpen = native(sheet);
    clickMain(kStart);
    menuChoice = 0;
    clickMain({300, 300}, Qt::RightButton);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_FALSE(menus[0][0].enabled);  // offered greyed
    EXPECT_TRUE(menus[0][1].enabled);   // saving a copy changes nothing on screen
    key(Qt::Key_O);
    drop(sheet);
    EXPECT_EQ(program->stageFilePath(), native(dir.path() + "/FF.wpx"));
    EXPECT_EQ(answerShown(), "사과");
}

// The cases run in order on one window. The two refusals come while the default lesson, showing
// "사과", is still loaded, and each accepted file replaces the lesson shown. A sheet cell may not
// hold a semicolon, the stage file's field separator, and the message names the row and column.
TEST_F(LessonTest, DroppedFilesOpenOnlyAsLessons) {
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        QString answer;   // shown afterwards
        QString message;  // told, if anything
    };
    const Case cases[] = {
        {"a picture is refused", "사진.jpg", "\xFF\xD8\xFF", "사과",
         "수업 파일로 열 수 없는 파일입니다: 사진.jpg"},
        {"a spreadsheet with a bad cell opens nothing", "틀림.csv", "가,a;b\r\n", "사과",
         "틀림.csv: 1행 B열에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)"},
        {"a stage file opens as it is", "가을.wpx", "\xB0\xA1\xC0\xBB;\r\n", "가을", ""},
        {"a tab-separated text file", "겨울.txt", "겨울\t눈\r\n", "겨울", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        writeAll(dir.path() + "/" + c.file, c.bytes);
        drop(dir.path() + "/" + c.file);
        EXPECT_EQ(answerShown(), c.answer);
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// Ctrl+E proposes the current stage file's name with .csv, so FF.wpx gives FF.csv. The sheet
// starts with the byte-order mark and holds the default lesson's rows comma-separated.
TEST_F(LessonTest, TheLessonSavesAsASpreadsheetThatOpensBackTheSame) {
    const QString target = dir.path() + "/복사본.csv";
    toSave = native(target);
    key(Qt::Key_E);
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0], native(dir.path() + "/FF.csv"));
    const QByteArray sheet = readAll(target);
    EXPECT_TRUE(sheet.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("고양이,야옹,수염,털,꼬리,발톱,생선,낮잠,집\r\n").toUtf8()));

    // Opened back, it makes a stage file equal to the lesson as the editor saves it.
    toOpen = native(target);
    // Opening the copy writes 복사본.wpx beside it. The expected bytes start from FF.wpx and are
    // changed as the editor would: stage 2, an answer and one word, is padded to ten fields, and
    // every stage from 3 on is expected as an empty line of nine semicolons.
    key(Qt::Key_O);
    const QByteArray made = readAll(dir.path() + "/복사본.wpx");
    stagefile::StageTable table;
    stagefile::loadStageFile(native(dir.path() + "/FF.wpx"), table);
    ASSERT_TRUE(table.setText(2, u"기차;칙칙폭폭;;;;;;;;"));  // the editor fills the short line
    for (int i = 3; i < stagefile::kStageCount; ++i) table.setRaw(i, ";;;;;;;;;");
    EXPECT_EQ(made.toStdString(), stagefile::stageFileBytes(table));
    // The copy's first row is the default lesson's, so the same answer stays shown.
    EXPECT_EQ(answerShown(), "사과");
}

// A folder made under the target name makes writing the file fail, and exactly one message
// follows, with the reason after the fixed prefix.
TEST_F(LessonTest, ASaveThatFailsSaysWhy) {
    // A folder in the way of the file.
    const QString target = dir.path() + "/폴더.csv";
    ASSERT_TRUE(QDir(dir.path()).mkdir("폴더.csv"));
    toSave = native(target);
    key(Qt::Key_E);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("스프레드시트로 저장하지 못했습니다: "))
        << messages[0].toStdString();
}

// chooseStartLesson takes the application folder and the command-line arguments and returns the
// stage file to open with any messages; no window is involved, so this plain TEST has no fixture.
TEST(StartLesson, ASpreadsheetOnTheCommandLineBecomesTheLesson) {
    QTemporaryDir dir;
    const QString sheet = dir.path() + "/봄.csv";
    writeAll(sheet, kSpringSheet);
    const app::StartLesson lesson =
        app::chooseStartLesson(native(dir.path()), {native(sheet).u16string()});
    EXPECT_EQ(lesson.stageFile, native(dir.path() + "/봄.wpx"));
    EXPECT_TRUE(lesson.messages.empty());

    // One with an error leaves the usual stage file, and says why.
    writeAll(sheet, "a;b\r\n");
    const app::StartLesson refused =
        app::chooseStartLesson(native(dir.path()), {native(sheet).u16string()});
    EXPECT_EQ(refused.stageFile, native(dir.path() + "/FF.wpx"));
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(q(refused.messages[0]),
              "봄.csv: 1행 A열에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)");
}

}  // namespace
}  // namespace apptest
