// The system's font files for a family, through fontconfig: what every
// Linux desktop uses to find its fonts.
#include <fontconfig/fontconfig.h>

#include <memory>

#include "toolkit/backend.h"
#include "toolkit/text.h"

namespace tk::backend {

// Asks fontconfig for every installed font whose family is exactly the given name and returns the
// TrueType files among them; any failure along the way gives an empty list, never an error.
std::vector<std::filesystem::path> systemFontFiles(const Text& family) {
    std::vector<std::filesystem::path> files;
    const std::string name = toUtf8(family);
    // The configuration is loaded afresh on each call, and ownedConfig destroys it on every
    // return, so no fontconfig state outlives the call.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return files;
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> ownedConfig(config,
                                                                            FcConfigDestroy);
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, name.c_str(), nullptr), FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FILE, nullptr), FcObjectSetDestroy);
    // A null pattern or object set means fontconfig could not build it, and the list stays empty.
    if (!pattern || !objects) return files;
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> found(
        FcFontList(config, pattern.get(), objects.get()), FcFontSetDestroy);
    if (!found) return files;
    for (int i = 0; i < found->nfont; ++i) {
        FcChar8* file = nullptr;
        // Only the first file name of each match is read; a match without one is skipped.
        if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file) {
            const std::filesystem::path path(reinterpret_cast<const char*>(file));
            // The test is on the exact extension: ".ttf" and ".TTF" pass, but a mixed case such as
            // ".Ttf" is left out.
            const auto extension = path.extension().string();
            // TrueType outlines only: the rasterizer draws those.
            if (extension == ".ttf" || extension == ".ttc" || extension == ".TTF" ||
                extension == ".TTC") {
                files.push_back(path);
            }
        }
    }
    return files;
}

}  // namespace tk::backend
