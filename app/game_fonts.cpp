#include "app/game_fonts.h"

namespace app {

// Looks up the installed gothics once and gives the same list to both face rules as their
// fallback; only the main face's rule asks for bold.
void useGameFaces(tk::Application& application, const std::vector<tk::Text>& registered) {
    const std::vector<tk::Text> gothics = application.installedGothics();
    application.setFaceRule(kMainFace, tk::Application::FaceRule{registered, gothics, true});
    application.setFaceRule(kEditorFace,
                            tk::Application::FaceRule{{kEditorFaceEnglish}, gothics, false});
    application.setDefaultFont(tk::Font{kEditorFace, kDefaultPoints, false});
}

}  // namespace app
