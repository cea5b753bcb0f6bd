// The toolkit's own text: the same faces on every platform, from the files
// the program registers and those the system has.
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/typeface.h"

namespace tk {

FontLibrary& Application::fonts() {
    if (!fonts_) fonts_ = std::make_shared<FontLibrary>();
    return *fonts_;
}

TextStyle Application::textStyle(const Font& font, double pixelSize) {
    // The face itself where the system has it (Korean Windows has 굴림 and
    // HY견고딕), then its rule's families, then its fallbacks.
    std::vector<Text> families{font.face};
    std::size_t firstFallback = families.size();
    bool boldFallback = false;
    if (const FaceRule* rule = faceRule(font.face)) {
        families.insert(families.end(), rule->families.begin(), rule->families.end());
        firstFallback = families.size();
        families.insert(families.end(), rule->fallbacks.begin(), rule->fallbacks.end());
        boldFallback = rule->boldFallback;
    }
    FontLibrary& library = fonts();
    // The first family there is draws: one not loaded yet comes from the
    // system's files, looked up once. The families after it are not loaded
    // for this (each system family costs megabytes); those already loaded
    // stand in for characters it lacks.
    bool bold = font.bold;
    for (std::size_t i = 0; i < families.size(); ++i) {
        const Text& family = families[i];
        // A fallback stands in for a bold face in bold.
        const bool wanted = font.bold || (boldFallback && i >= firstFallback);
        if (!library.findFace(family, wanted) && familiesLookedUp_.insert(family).second) {
            for (const auto& file : backend::systemFontFiles(family)) library.addFile(file);
        }
        if (library.findFace(family, false) || library.findFace(family, true)) {
            bold = wanted;
            break;
        }
    }
    return library.style(families, pixelSize, bold);
}

}  // namespace tk
