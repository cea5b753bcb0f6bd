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
    // A family not loaded yet comes from the system's files, looked up once.
    for (const Text& family : families) {
        if (library.findFace(family, false) || library.findFace(family, true)) continue;
        if (!familiesLookedUp_.insert(family).second) continue;
        for (const auto& file : backend::systemFontFiles(family)) library.addFile(file);
    }
    return library.style(families, pixelSize, bold);
}

}  // namespace tk
