#include "app/command_line.h"
#include "app/lessons.h"
#include "app/program.h"
#include "toolkit/application.h"
#include "toolkit/paths.h"
#include "toolkit/sound.h"

int main(int argc, char** argv) {
    tk::Application application(argc, argv);
    const auto sound = tk::makeSoundSystem();
    const tk::Text appFolder = application.appFolder();
    // A stage file named on the command line (a double-clicked one) is played instead.
    const app::CommandLine commandLine = app::parseCommandLine(application.arguments());
    // A spreadsheet named there is made into a stage file first.
    app::StartLesson lesson =
        app::chooseStartLesson(tk::nativePathFromProgram(appFolder), commandLine.stageFiles);
    app::Program program(application, *sound, appFolder, std::move(lesson.stageFile));
    program.setStartMessages(std::move(lesson.messages));
    program.setFullScreen(commandLine.fullScreen);
    program.Start();
    return application.exec();
}
