#include "data/stage_location.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace stagefile {

namespace {

namespace fs = std::filesystem;

constexpr char16_t kStageFile[] = u"FF.wpx";
// A temporary name in the target folder: the dot hides it, the random part keeps two
// programs starting at once from writing the same one.
constexpr char kTemporaryPrefix[] = ".FF.wpx.";
constexpr int kTemporaryAttempts = 8;

bool somethingAt(const fs::path& path) {
    std::error_code error;
    // Anything at the name counts as the user's file, even a broken link or a folder.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

std::optional<std::string> readRegularFile(const fs::path& path) {
    std::error_code error;
    // Not a FIFO or a device: opening one could block or never end.
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A complete copy of bytes under a new temporary name in folder, or no value.
std::optional<fs::path> writeTemporary(const fs::path& folder, const std::string& bytes) {
    std::random_device random;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const fs::path temporary = folder / (kTemporaryPrefix + std::to_string(random()));
        if (somethingAt(temporary)) continue;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out) return std::nullopt;
            out.write(bytes.data(), std::streamsize(bytes.size()));
            out.close();
            if (out) return temporary;
        }
        std::error_code error;
        fs::remove(temporary, error);
        return std::nullopt;
    }
    return std::nullopt;
}

// Gives temporary the name target unless something already has it. A hard link
// does that in one step that fails on an existing name; where the file system
// has no hard links, a rename after a last look is the best there is.
void publishWithoutReplacing(const fs::path& temporary, const fs::path& target) {
    std::error_code error;
    fs::create_hard_link(temporary, target, error);
    if (error && error != std::errc::file_exists && !somethingAt(target)) {
        fs::rename(temporary, target, error);
    }
    fs::remove(temporary, error);
}

void copyIfAbsent(const fs::path& shipped, const fs::path& target) {
    if (somethingAt(target)) return;
    const auto bytes = readRegularFile(shipped);
    if (!bytes) return;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) return;
    if (const auto temporary = writeTemporary(target.parent_path(), *bytes)) {
        publishWithoutReplacing(*temporary, target);
    }
}

}  // namespace

bool hasInstalledMarker(const fs::path& folder) {
    return somethingAt(folder / kInstalledMarkerFile);
}

fs::path chooseStageFile(const fs::path& appFolder, const std::vector<std::u16string>& arguments,
                         const StageLocationSystem& system) {
    if (!arguments.empty() && !arguments.front().empty()) {
        const fs::path named(arguments.front());
        if (named.is_absolute()) return named;
        const fs::path current = system.currentFolder();
        return current.empty() ? named : current / named;
    }

    const fs::path beside = appFolder / kStageFile;
    // An installed game never writes its shipped file, which the next upgrade replaces.
    if (!system.isInstalled(appFolder) && system.isWritableFolder(appFolder)) return beside;

    const fs::path userFolder = system.userDataFolder();
    if (userFolder.empty()) return beside;
    const fs::path own = userFolder / kStageFile;
    copyIfAbsent(beside, own);
    return own;
}

}  // namespace stagefile
