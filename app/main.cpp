#include "app/program.h"
#include "toolkit/application.h"
#include "toolkit/pulse/pulse_sound_system.h"

int main(int argc, char** argv) {
    tk::Application application(argc, argv);
    tk::PulseSoundSystem sound;
    const tk::Text appFolder = application.appFolder();
    app::Program program(application, sound, appFolder, app::defaultStageFile(appFolder));
    program.Start();
    return application.exec();
}
