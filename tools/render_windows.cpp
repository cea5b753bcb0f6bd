// Renders every window and panel of the game to PNG files, offscreen, so
// that anyone can look at them: skyjump_render OUTPUT_DIR [APP_DIR]
// APP_DIR (default: the folder of this program's sibling app/) supplies the
// fonts and the stage file, as for the game.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

#include "app/frm_input.h"
#include "app/frm_logo.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "toolkit/application.h"
#include "toolkit/paths.h"
#include "toolkit/qt/native.h"
#include "toolkit/sound.h"

namespace {

// The pictures need no sound.
class SilentSound : public tk::SoundSystem {
  public:
    bool playWave(const std::u16string&, unsigned) override { return true; }
    tk::MediaStatus sendMediaCommand(const std::u16string&) override { return tk::MediaStatus::Ok; }
};

bool save(const QImage& image, const QString& dir, const char* name) {
    const QString path = dir + "/" + name + ".png";
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Runs until a jump from the runner's place aims at a hanging apple, then
// flies until the flight ends.
void catchAnApple(app::FrmMain& main) {
    engine::Game& game = main.game();
    engine::GameState& s = game.state();
    for (int tick = 0; tick < 200; ++tick) {
        game.Timer1_Timer();
        for (int i = 0; i < engine::kAppleCount; ++i) {
            const int centre = s.Apples[i].X + engine::kAppleCentreOffset;
            if (s.Apples[i].Taken == 0 && s.RunX < centre &&
                centre < s.RunX + engine::kRunnerWidth) {
                game.Label6_Click();
                for (int t = 0; t < 30 && s.Frozen == tk::kFalse; ++t) game.Timer1_Timer();
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tk::Application application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: skyjump_render OUTPUT_DIR [APP_DIR]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString appDir = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QCoreApplication::applicationDirPath() + "/../app";
    SilentSound sound;
    const tk::Text appFolder =
        tk::appFolderFromNative(QDir(appDir).absolutePath().toStdU16String());
    app::Program program(application, sound, appFolder, app::defaultStageFile(appFolder));

    bool ok = true;
    program.frmLogo().Show();
    ok &= save(tk::qt::grabImage(program.frmLogo()), out, "logo");
    program.frmMain().Show();
    program.frmLogo().Unload();
    app::FrmMain& main = program.frmMain();
    ok &= save(tk::qt::grabImage(main), out, "main");

    main.game().Label3_Click();
    for (int i = 0; i < 6; ++i) main.game().Timer1_Timer();
    application.doEvents();
    ok &= save(tk::qt::grabImage(main), out, "main_running");

    catchAnApple(main);
    application.doEvents();
    ok &= save(tk::qt::grabImage(main), out, "main_hint");

    main.Label1_Click();
    application.doEvents();
    ok &= save(tk::qt::grabImage(main), out, "panel_answer");
    main.Label7_Click();
    main.Label2_Click();
    application.doEvents();
    ok &= save(tk::qt::grabImage(main), out, "panel_score");
    main.Label10_Click();

    program.shared().EditIndex = 2;
    program.frmInput().Show();
    application.doEvents();
    ok &= save(tk::qt::grabImage(program.frmInput()), out, "editor");
    program.frmInput().Unload();
    application.doEvents();
    return ok ? 0 : 1;
}
