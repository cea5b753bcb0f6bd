#pragma once
// A fresh folder for one test, removed with everything in it at the end, and
// small file helpers the location tests share.

#ifdef __linux__
#include <sys/mount.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "toolkit/user_folders.h"

namespace location_test {

namespace fs = std::filesystem;

class TemporaryFolder {
  public:
    TemporaryFolder() {
        // Tests run in parallel processes: a folder is theirs only if they made
        // it, so a name already taken means trying another.
        std::random_device random;
        for (;;) {
            const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            path_ = fs::temp_directory_path() /
                    ("skyjump-location-" + std::to_string(random()) + "-" + std::to_string(stamp));
            if (fs::create_directory(path_)) break;
        }
    }
    ~TemporaryFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An environment holding exactly the given variables.
inline tk::EnvironmentLookup fakeEnvironment(std::map<std::string, fs::path> variables) {
    return [variables = std::move(variables)](
               std::string_view name) -> std::optional<fs::path::string_type> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second.native();
    };
}

// Every name in a folder, sorted.
inline std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A small tmpfs at folder, remounted read-only after fill() has put files in it: a
// folder that even root cannot write. Needs the right to mount (root outside a
// restricted container) on Linux; mounted() says whether that worked.
class ReadOnlyMount {
  public:
    template <typename Fill>
    ReadOnlyMount(const fs::path& folder, Fill fill) : folder_(folder) {
        fs::create_directories(folder_);
#ifdef __linux__
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m") != 0) return;
        mounted_ = true;
        fill();
        if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m") != 0) {
            unmount();
        }
#else
        (void)fill;
#endif
    }
    ~ReadOnlyMount() { unmount(); }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool mounted() const { return mounted_; }
    // Whether this system has tmpfs to mount at all (Linux): elsewhere a
    // mount is never tried.
#ifdef __linux__
    static constexpr bool kMountsHere = true;
#else
    static constexpr bool kMountsHere = false;
#endif

  private:
    void unmount() {
#ifdef __linux__
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
#endif
        mounted_ = false;
    }
    fs::path folder_;
    bool mounted_ = false;
};

}  // namespace location_test
