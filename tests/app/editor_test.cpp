// The stage editor: opening from a right press, filling, saving to the table
// and the file, cancelling, and a save that cannot reach the file.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

#include "app_fixture.h"
#include "toolkit/qt/native.h"

namespace apptest {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file differs from any file
// with content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits on LF and drops the empty piece after the final line end. It then requires and strips the
// CR before each LF, leaving each stage line's bytes.
QList<QByteArray> fileLines(const QString& path) {
    QList<QByteArray> lines = readAll(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& l : lines) {
        EXPECT_TRUE(l.endsWith('\r'));
        l.chop(1);
    }
    return lines;
}

// Decodes CP949 bytes through a scratch StageTable's first entry, so the test reads lines with the
// table's own decoding.
QString decoded(const QByteArray& cp949) {
    stagefile::StageTable t;
    t.setRaw(0, cp949.toStdString());
    return q(t.text(0));
}

class EditorTest : public AppTest {
  protected:
    QStringList stages() const override {
        QStringList s = kStages;
        s << QStringLiteral("하나;둘;셋;넷;다섯;여섯;일곱;여덟;아홉;열;열하나")  // eleven fields
          << QString()                                                           // empty
          << QStringLiteral("여섯째;ㄱ;ㄴ;ㄷ;ㄹ;ㅁ;ㅂ;ㅅ;ㅇ;") << QString() << QString()
          << QStringLiteral("열째;가;나;다;라;마;바;사;아;");
        return s;
    }
    QString stageFile() const { return dir.path() + "/FF.wpx"; }

    // The sink is set only once the editor is loaded, so messages holds only what follows the
    // opening.
    void open(int box) {
        clickMain(stageBox(box), Qt::RightButton);
        ASSERT_TRUE(input().isLoaded());
        input().setMessageSink([this](const tk::Text& m) { messages << q(m); });
    }
    const app::FrmInput::Controls& ed() { return input().controls(); }
    // Each point is a button's top-left corner plus an offset into it, in the editor's client
    // coordinates.
    void save() { click(input(), {256 + 60, 360 + 16}); }
    void cancel() { click(input(), {386 + 56, 360 + 16}); }

    QStringList messages;
};

struct CaptionCase {
    int box;
    const char* caption;
};

// Boxes 0 and 9 name stages 1 and 10, so the caption counts from 1. After cancel the editor is
// unloaded and the main window is enabled again.
TEST_F(EditorTest, CaptionNamesTheStageNumber) {
    for (const CaptionCase c : {CaptionCase{0, "새싹 점프 1번 데이타 설정창"},
                                CaptionCase{9, "새싹 점프 10번 데이타 설정창"}}) {
        open(c.box);
        EXPECT_EQ(q(input().caption()), QString::fromUtf8(c.caption));
        cancel();
        EXPECT_FALSE(input().isLoaded());
        EXPECT_TRUE(main().isEnabled());
    }
}

// Word is zero-based: Word[0] holds the line's second field and Word[7] its ninth.
TEST_F(EditorTest, FillsBoxesFromTheLineAndCentresOnScreen) {
    open(1);
    EXPECT_EQ(q(ed().Text1->text()), "고양이");
    EXPECT_EQ(q(ed().Word[0].text()), "야옹");
    EXPECT_EQ(q(ed().Word[7].text()), "집");
    const QRect screen = tk::qt::nativeWindow(input())->screen()->geometry();
    EXPECT_LE(std::abs(tk::qt::toQRect(input().frameGeometry()).center().x() - screen.center().x()),
              1);
    EXPECT_LE(std::abs(tk::qt::toQRect(input().frameGeometry()).center().y() - screen.center().y()),
              1);
}

TEST_F(EditorTest, EmptyLineSavedUntouchedGivesNineSeparators) {
    const QList<QByteArray> before = fileLines(stageFile());
    open(4);
    EXPECT_EQ(q(ed().Text1->text()), "");
    save();
    EXPECT_FALSE(input().isLoaded());
    EXPECT_TRUE(main().isEnabled());
    const QList<QByteArray> after = fileLines(stageFile());
    ASSERT_EQ(after.size(), 10);
    EXPECT_EQ(after[4], ";;;;;;;;;");
    for (int i = 0; i < 10; ++i) {
        if (i != 4) EXPECT_EQ(after[i], before.value(i)) << "line " << i;
    }
}

// The answer keeps its inner and outer blanks while words lose leading and trailing ones. The
// emptied words 3 to 8 still leave their separators.
TEST_F(EditorTest, SaveTrimsWordsNotTheAnswer) {
    open(5);
    ed().Text1->setText(u"  여섯 째 ");
    ed().Word[0].setText(u"  기역  ");
    ed().Word[1].setText(u"니은");
    for (int i = 2; i < 8; ++i) ed().Word[i].setText(u"");
    save();
    EXPECT_EQ(decoded(fileLines(stageFile())[5]), "  여섯 째 ;기역;니은;;;;;;;");
    EXPECT_EQ(q(program->shared().StageData.text(5)), "  여섯 째 ;기역;니은;;;;;;;");
}

// A ";" would become a separator and push every later word along.
TEST_F(EditorTest, SemicolonInAWordIsRefusedAndNamed) {
    // File and table line are taken before opening, so the test can show the refused save changed
    // neither. The message counts words from 1 though Word is zero-based.
    const QByteArray file = readAll(stageFile());
    const QString line = q(program->shared().StageData.text(1));
    open(1);
    ed().Word[0].setText(u"ab;cd");
    save();
    EXPECT_TRUE(input().isLoaded());
    EXPECT_FALSE(main().isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("단어 1에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)"));
    EXPECT_EQ(readAll(stageFile()), file);
    EXPECT_EQ(q(program->shared().StageData.text(1)), line);
    EXPECT_EQ(q(ed().Word[0].text()), "ab;cd");
}

TEST_F(EditorTest, LineOfMoreThanNineFieldsLosesTheRest) {
    open(3);
    EXPECT_EQ(q(ed().Word[7].text()), "아홉");
    save();
    EXPECT_EQ(decoded(fileLines(stageFile())[3]), "하나;둘;셋;넷;다섯;여섯;일곱;여덟;아홉;");
}

// Both cancel and closing the window discard edits. Reopening rebuilds the boxes from the table,
// and the table and file stay as they were.
TEST_F(EditorTest, CancelAndCloseBoxLeaveTableAndFileUnchanged) {
    const QByteArray file = readAll(stageFile());
    const QString line = q(program->shared().StageData.text(1));
    open(1);
    ed().Text1->setText(u"바뀜");
    cancel();
    open(1);
    EXPECT_EQ(q(ed().Text1->text()), "고양이");  // built afresh from the table
    ed().Text1->setText(u"바뀜");
    tk::qt::nativeWindow(input())->close();
    EXPECT_FALSE(input().isLoaded());
    EXPECT_TRUE(main().isEnabled());
    EXPECT_EQ(q(program->shared().StageData.text(1)), line);
    EXPECT_EQ(readAll(stageFile()), file);
}

// Between rounds the stage on show takes its saved words at once; another
// stage's save leaves the panels alone.
TEST_F(EditorTest, SavingTheStageOnShowShowsItsWordsAtOnce) {
    // Stage 0 is on show after loading, so saving stage 1 leaves Label_Answer[0] at 빨강, while
    // saving stage 0 shows 초록 at once.
    open(1);
    ed().Word[0].setText(u"멍멍");
    save();
    EXPECT_EQ(q(controls().Label_Answer[0].caption()), "빨강");
    open(0);
    ed().Word[0].setText(u"초록");
    save();
    EXPECT_EQ(q(controls().Label_Answer[0].caption()), "초록");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EditorTest, FailedWriteKeepsEditorOpenWithMessageAndOldFile) {
    // The file is made read-only so the write fails. The editor then stays open with the edit in
    // place while the table already holds the new line.
    QFile::setPermissions(stageFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray file = readAll(stageFile());
    open(1);
    ed().Word[0].setText(u"멍멍");
    save();
    EXPECT_TRUE(input().isLoaded());
    EXPECT_FALSE(main().isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("저장하지 못했습니다")) << messages[0].toStdString();
    EXPECT_EQ(readAll(stageFile()), file);
    EXPECT_EQ(q(ed().Word[0].text()), "멍멍");
    // The table holds the new line for the rest of the run.
    EXPECT_TRUE(q(program->shared().StageData.text(1)).startsWith("고양이;멍멍;"));
}

TEST_F(EditorTest, FolderInPlaceOfTheFileIsReported) {
    // A folder named FF.wpx stands where the file was, so the save cannot replace it and exactly
    // one message is shown.
    QFile::remove(stageFile());
    ASSERT_TRUE(QDir(dir.path()).mkdir("FF.wpx"));
    open(1);
    save();
    EXPECT_TRUE(input().isLoaded());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(EditorTest, UnstorableCharacterIsRefusedAndNamed) {
    const QByteArray file = readAll(stageFile());
    const QString line = q(program->shared().StageData.text(1));
    open(1);
    // The emoji has no CP949 code, so the save is refused and the message names the character.
    // Word[2] is the line's fourth field.
    ed().Word[2].setText(u"고양이😀");
    save();
    EXPECT_TRUE(input().isLoaded());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("😀")));
    EXPECT_EQ(readAll(stageFile()), file);
    EXPECT_EQ(q(program->shared().StageData.text(1)), line);
}

// A row copied from a spreadsheet, pasted by Ctrl+V into a box, fills that
// box and the ones after it in the file's order: the answer, then the words.
TEST_F(EditorTest, PastedSpreadsheetRowFillsTheBoxesFromTheFocusedOne) {
    struct Case {
        const char* name;
        int field;  // 0 the answer, 1..8 the words
        QString clipboard;
        QStringList boxes;  // the answer and the eight words afterwards
        QStringList messages;
    };
    // Box order is answer then Word[0..7]. In the second case field 3 is Word[2], so A and B
    // replace 털 and 꼬리. In the third, field 7 is Word[6], so a and b fill the last two boxes; the
    // rest of the first row and the whole second row are left out, and the message reports this.
    const Case cases[] = {
        {"a whole row into the answer",
         0,
         "여름\t수박\t매미\t선풍기\t장마\t방학\t아이스크림\t땀\t바다\r\n",
         {"여름", "수박", "매미", "선풍기", "장마", "방학", "아이스크림", "땀", "바다"},
         {}},
        {"a short row into word 3",
         3,
         "A\tB",
         {"고양이", "야옹", "수염", "A", "B", "발톱", "생선", "낮잠", "집"},
         {}},
        {"cells left over and a second row",
         7,
         "a\tb\tc\t\td\r\ne\tf\r\n",
         {"고양이", "야옹", "수염", "털", "꼬리", "발톱", "생선", "a", "b"},
         {"여러 줄 가운데 첫 줄만 넣었습니다.\n남은 칸 2개는 넣지 않았습니다."}},
        {"plain text is the box's own paste",
         2,
         "풀",
         {"고양이", "야옹", "수염풀", "털", "꼬리", "발톱", "생선", "낮잠", "집"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(1);
        messages.clear();
        tk::TextBox& box = c.field == 0 ? *ed().Text1 : ed().Word[c.field - 1];
        auto* edit = static_cast<QLineEdit*>(tk::qt::nativeWidget(box));
        edit->setFocus();
        // The cursor goes to the end so a plain paste appends: in the last case Word[1]'s 수염
        // becomes 수염풀.
        edit->end(false);
        QGuiApplication::clipboard()->setText(c.clipboard);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QStringList boxes{q(ed().Text1->text())};
        for (int i = 0; i < 8; ++i) boxes << q(ed().Word[i].text());
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(messages, c.messages);
        cancel();
    }
}

// The box's own menu pastes by the same rule as Ctrl+V.
TEST_F(EditorTest, PasteFromTheBoxMenuFillsTheBoxesToo) {
    open(1);
    // The box menu is opened with a context-menu event, and the paste action is found among the
    // visible menus by its Ctrl+V shortcut text.
    auto* edit = static_cast<QLineEdit*>(tk::qt::nativeWidget(ed().Word[6]));
    QGuiApplication::clipboard()->setText("가\t나\r\n");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(edit, &event);
    QAction* paste = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) {
            for (QAction* action : menu->actions()) {
                if (action->text().endsWith("\tCtrl+V")) paste = action;
            }
            ASSERT_NE(paste, nullptr);
            paste->trigger();
            menu->close();
        }
    }
    ASSERT_NE(paste, nullptr) << "no menu";
    // 가 lands in Word[6], the focused box, and 나 in the box after it, as Ctrl+V would place them.
    EXPECT_EQ(q(ed().Word[6].text()), "가");
    EXPECT_EQ(q(ed().Word[7].text()), "나");
}

}  // namespace
}  // namespace apptest
