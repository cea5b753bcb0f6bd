#include "app/program.h"
#include "toolkit/application.h"
#include "toolkit/qt_sound_system.h"

int main(int argc, char** argv) {
    tk::Application application(argc, argv);
    tk::QtSoundSystem sound;
    app::Program program(application, sound, application.appFolder());
    program.Start();
    return application.exec();
}
