/*
 * Answers whether the application folder holds none of the game's files, testing each name through
 * a lookup that a caller can replace.
 */
#include "app/game_files.h"

#include <algorithm>

#include "toolkit/files.h"
#include "toolkit/paths.h"

namespace app {

bool isReadableFile(const std::filesystem::path& file) { return tk::FileReader(file).isOpen(); }

bool allGameFilesMissing(const tk::Text& appFolder, const FileLookup& exists) {
    // Names are joined straight onto the folder, so it needs the separator at its end.
    const tk::Text folder = tk::withTrailingSeparator(appFolder);
    return std::none_of(kGameFiles.begin(), kGameFiles.end(), [&](std::u16string_view name) {
        return exists(tk::nativePathFromProgram(folder + tk::Text(name)));
    });
}

}  // namespace app
