// Start-up as the program runs it: the logo window loads the fonts and the
// stage file, shows for two seconds, then hands over to the main window.

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>

#include "app_fixture.h"
#include "toolkit/qt/native.h"

namespace apptest {
namespace {

class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeStageFile(dir.path(), kStages);
        program = makeProgram(sound, dir.path());
    }
    void TearDown() override {
        for (tk::Form* form : {static_cast<tk::Form*>(&program->frmInput()),
                               static_cast<tk::Form*>(&program->frmMain()),
                               static_cast<tk::Form*>(&program->frmLogo())}) {
            if (form->isLoaded()) form->Unload();
        }
    }
    QTemporaryDir dir;  // holds no font files: their faces are substituted
    RecordingSound sound;
    std::unique_ptr<app::Program> program;
};

TEST_F(StartUp, LogoShowsCentredThenMainWindowAfterTwoSeconds) {
    QElapsedTimer clock;
    clock.start();
    program->Start();
    app::FrmLogo& logo = program->frmLogo();
    ASSERT_TRUE(logo.isVisible());
    EXPECT_FALSE(program->frmMain().isLoaded());
    // Loading the logo window read the stage file.
    EXPECT_EQ(q(program->shared().StageData.text(0)), kStages[0]);

    const QRect screen = tk::qt::nativeWindow(logo)->screen()->geometry();
    EXPECT_EQ(tk::qt::toQRect(logo.clientGeometry()).size(), QSize(640, 480));
    EXPECT_LE((tk::qt::toQRect(logo.frameGeometry()).center() - screen.center()).manhattanLength(),
              2);

    // Clicks and keys on the logo window change nothing.
    clickForm(logo, {320, 240});
    QTest::keyClick(tk::qt::nativeWindow(logo), Qt::Key_Escape);
    tk::qt::nativeWindow(logo)->close();
    EXPECT_TRUE(logo.isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return program->frmMain().isVisible(); }, 10'000));
    EXPECT_GE(clock.elapsed(), 1900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logo.isLoaded(); }, 2'000));
    app::FrmMain& main = program->frmMain();
    EXPECT_EQ(tk::qt::toQRect(main.clientGeometry()).size(), QSize(1024, 768));
    EXPECT_LE((tk::qt::toQRect(main.frameGeometry()).center() - screen.center()).manhattanLength(),
              2);
    EXPECT_EQ(q(main.caption()), "새싹 점프");
    // Stage 1 was selected as the window loaded, with its sound.
    EXPECT_EQ(q(main.game().state().GameMode), "ready");
    EXPECT_EQ(q(main.controls().Label8->caption()), "사과");
    EXPECT_EQ(sound.effects(), QStringList{"\\box.wav"});
    // Before the first START the field shows the bare picture: no runner, no apples.
    EXPECT_EQ(main.controls().Pic_Main->surface().picture(),
              main.controls().Pic_BG->surface().picture());
}

TEST_F(StartUp, MissingStageFileLeavesEveryEntryEmpty) {
    QFile::remove(dir.path() + "/FF.wpx");
    program->frmLogo().Load();
    for (int i = 0; i < stagefile::kEntryCount; ++i) {
        EXPECT_TRUE(program->shared().StageData.raw(i).empty());
    }
    program->frmMain().Show();
    EXPECT_EQ(q(program->frmMain().controls().Label8->caption()), "");
}

// The program alone in its folder, as when started from inside a zip: a
// message instead of the logo. The box is let go unanswered here, since
// answering it ends the program.
TEST_F(StartUp, WithoutAnyOfItsFilesTheProgramShowsAMessageInsteadOfTheLogo) {
    QFile::remove(dir.path() + "/FF.wpx");
    program->Start();
    QMessageBox* shown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) shown = box;
            }
            return shown != nullptr;
        },
        5'000));
    EXPECT_EQ(shown->windowTitle(), "새싹 점프");
    EXPECT_TRUE(shown->text().startsWith("게임에 필요한 파일이 없습니다."));
    EXPECT_FALSE(program->frmLogo().isLoaded());
    delete shown;
}

}  // namespace
}  // namespace apptest
