#include "app/program.h"
#include "toolkit/application.h"
#include "toolkit/pulse_sound_system.h"

int main(int argc, char** argv) {
    tk::Application application(argc, argv);
    tk::PulseSoundSystem sound;
    app::Program program(application, sound, application.appFolder());
    program.Start();
    return application.exec();
}
