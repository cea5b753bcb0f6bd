#pragma once
// A program with its windows, running offscreen in a temporary application
// folder, with a sound system that records what the game asks of it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

#include "app/frm_input.h"
#include "app/frm_logo.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "data/stage_file.h"
#include "tests/scripted_dialogs.h"
#include "toolkit/paths.h"
#include "toolkit/qt/native.h"
#include "toolkit/sound.h"

namespace apptest {

// The toolkit's texts as Qt strings, for comparing and printing.
inline QString q(const std::u16string& text) { return tk::qt::toQString(text); }

// A program whose application folder is folder, with its stage file there.
inline std::unique_ptr<app::Program> makeProgram(tk::SoundSystem& sound, const QString& folder) {
    const tk::Text appFolder = tk::appFolderFromNative(folder.toStdU16String());
    auto program = std::make_unique<app::Program>(*tk::Application::instance(), sound, appFolder,
                                                  app::defaultStageFile(appFolder));
    testsupport::answerDialogsAtOnce(*program);
    return program;
}

class RecordingSound : public tk::SoundSystem {
  public:
    bool playWave(const std::u16string& name, unsigned flags) override {
        waves.push_back(q(name));
        lastFlags = flags;
        return true;
    }
    tk::MediaStatus sendMediaCommand(const std::u16string& command) override {
        commands.push_back(q(command));
        return tk::MediaStatus::Ok;
    }
    // The effect names without the folder in front.
    QStringList effects() const {
        QStringList names;
        for (const QString& w : waves) names << w.mid(w.lastIndexOf(u'\\'));
        return names;
    }
    QStringList waves;
    QStringList commands;
    unsigned lastFlags = 0;
};

// Writes a stage file of the given lines (CP949, CR LF) into a folder.
inline void writeStageFile(const QString& folder, const QStringList& lines) {
    stagefile::StageTable table;
    for (int i = 0; i < lines.size() && i < stagefile::kEntryCount; ++i) {
        EXPECT_TRUE(table.setText(i, lines[i].toStdU16String()));
    }
    QFile file(folder + "/FF.wpx");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(stagefile::stageFileBytes(table)));
}

// A press and release at a point of a form's client area, through the
// window's own hit-testing.
inline void clickForm(tk::Form& form, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = tk::qt::nativeWindow(form);
    const QPoint local =
        window->mapFromGlobal(tk::qt::toQRect(form.clientGeometry()).topLeft() + at);
    QTest::mouseClick(window, button, Qt::NoModifier, local);
}

inline const QStringList kStages = {
    QStringLiteral("사과;빨강;과일;나무;가을;달콤;씨앗;껍질;주스;"),
    QStringLiteral("고양이;야옹;수염;털;꼬리;발톱;생선;낮잠;집;"),
    QStringLiteral("기차;칙칙폭폭;"),
};

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeStageFile(dir.path(), stages());
        program = makeProgram(sound, dir.path());
        // What the logo window's timer does, without its two seconds.
        program->frmLogo().Load();
        program->frmMain().Show();
        program->frmLogo().Unload();
        // Ticks are driven by the tests, one at a time.
        controls().Timer1->setInterval(kNoTickMs);
    }

    void TearDown() override {
        if (program->frmInput().isLoaded()) program->frmInput().Unload();
        if (program->frmMain().isLoaded()) program->frmMain().Unload();
    }

    virtual QStringList stages() const { return kStages; }

    app::FrmMain& main() { return program->frmMain(); }
    app::FrmInput& input() { return program->frmInput(); }
    engine::GameState& state() { return main().game().state(); }
    const app::FrmMain::Controls& controls() { return main().controls(); }

    static void click(tk::Form& form, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        clickForm(form, at, button);
    }
    void clickMain(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        click(main(), at, button);
    }

    void tick() { main().game().Timer1_Timer(); }

    static constexpr int kNoTickMs = 3'600'000;

    // Centres of the hot spots on the main window.
    static constexpr QPoint kStart{853, 109};
    static constexpr QPoint kJump{851, 183};
    static constexpr QPoint kShowAnswer{851, 293};
    static constexpr QPoint kShowScore{847, 427};
    static constexpr QPoint kEnd{847, 545};
    static QPoint stageBox(int index) {
        constexpr int lefts[] = {70, 152, 242, 328, 420, 502, 592, 674, 764, 846};
        return {lefts[index] + (index == 9 ? 47 : 29), 667};
    }

    QTemporaryDir dir;
    RecordingSound sound;
    std::unique_ptr<app::Program> program;
};

}  // namespace apptest
