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
    std::vector<Text> families{font.face};
    bool bold = font.bold;
    if (const FaceRule* rule = faceRule(font.face)) {
        families = rule->families;
        families.insert(families.end(), rule->fallbacks.begin(), rule->fallbacks.end());
        bold = bold || rule->boldFallback;
    }
    FontLibrary& library = fonts();
    // The first family there is draws: one missing in the weight asked for
    // comes from the system's files, looked up once. The families after it
    // are not loaded for this (each system family costs megabytes); those
    // already loaded stand in for characters it lacks.
    for (const Text& family : families) {
        if (library.findFace(family, bold)) break;
        if (familiesLookedUp_.insert(family).second) {
            for (const auto& file : backend::systemFontFiles(family)) library.addFile(file);
        }
        if (library.findFace(family, bold) || library.findFace(family, !bold)) break;
    }
    return library.style(families, pixelSize, bold);
}

}  // namespace tk
