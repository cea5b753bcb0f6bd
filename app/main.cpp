#include "app/command_line.h"
#include "app/program.h"
#include "data/stage_location.h"
#include "toolkit/application.h"
#include "toolkit/paths.h"
#include "toolkit/sound.h"

int main(int argc, char** argv) {
    tk::Application application(argc, argv);
    const auto sound = tk::makeSoundSystem();
    const tk::Text appFolder = application.appFolder();
    // A stage file named on the command line (a double-clicked one) is played instead.
    const app::CommandLine commandLine = app::parseCommandLine(application.arguments());
    app::Program program(
        application, *sound, appFolder,
        stagefile::chooseStageFile(tk::nativePathFromProgram(appFolder), commandLine.stageFiles));
    program.setFullScreen(commandLine.fullScreen);
    program.Start();
    return application.exec();
}
