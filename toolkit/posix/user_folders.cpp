#include "toolkit/user_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace tk {

namespace {

constexpr char kDataHomeVariable[] = "XDG_DATA_HOME";
constexpr char kHomeVariable[] = "HOME";
constexpr char kDefaultDataHome[] = ".local/share";
// mkstemp replaces the six X with a unique suffix; the dot keeps the probe out
// of a casual listing for the moment it exists.
constexpr char kProbeTemplate[] = ".skyjump-probe-XXXXXX";

// Only ASCII letters are lowered: the bytes of other characters' UTF-8 forms are all above 0x7f.
std::string lowerAscii(std::u16string_view name) {
    std::string out = std::filesystem::path(std::u16string(name)).string();
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::optional<std::filesystem::path> absoluteVariable(const EnvironmentLookup& environment,
                                                      std::string_view name) {
    const auto value = environment(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path folder(*value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

}  // namespace

std::optional<std::filesystem::path::string_type> systemEnvironment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::filesystem::path userDataFolder(std::u16string_view programName,
                                     const EnvironmentLookup& environment) {
    const std::string folderName = lowerAscii(programName);
    if (auto dataHome = absoluteVariable(environment, kDataHomeVariable)) {
        return *dataHome / folderName;
    }
    if (auto home = absoluteVariable(environment, kHomeVariable)) {
        return *home / kDefaultDataHome / folderName;
    }
    return {};
}

bool isWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    std::string probe = (folder / kProbeTemplate).string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace tk
