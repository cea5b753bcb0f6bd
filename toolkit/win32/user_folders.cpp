#include "toolkit/user_folders.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace tk {

namespace {

constexpr char kAppDataVariable[] = "APPDATA";
// Probe names are tried in turn until one is free; a clash with a probe of
// another copy of the program is the only expected cause of a taken name.
constexpr int kProbeAttempts = 16;

using EnvironmentFunction = std::optional<std::filesystem::path::string_type> (*)(std::string_view);

// The roaming application data folder as the shell knows it. The APPDATA
// variable usually names the same folder, but a process may have been started
// without it or with a stale one.
std::filesystem::path roamingAppData() {
    PWSTR folder = nullptr;
    const HRESULT result =
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder);
    std::filesystem::path path;
    if (SUCCEEDED(result) && folder != nullptr) path = folder;
    // Freed whatever the result: the call may allocate even when it fails.
    CoTaskMemFree(folder);
    return path;
}

bool usesSystemEnvironment(const EnvironmentLookup& environment) {
    const auto* target = environment.target<EnvironmentFunction>();
    return target != nullptr && *target == &systemEnvironment;
}

}  // namespace

std::optional<std::filesystem::path::string_type> systemEnvironment(std::string_view name) {
    const std::wstring wideName(name.begin(), name.end());
    // The size with the terminating zero, or 0 when the variable is not set.
    DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value;
    // The value may change between the calls: ask again until it fits.
    for (;;) {
        value.resize(size);
        const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
        if (got == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            value.clear();
            return value;
        }
        if (got < size) {
            value.resize(got);
            return value;
        }
        size = got;
    }
}

std::filesystem::path userDataFolder(std::u16string_view programName,
                                     const EnvironmentLookup& environment) {
    const std::filesystem::path folderName(std::u16string{programName});
    // The shell's own answer for the real process; a test's environment
    // stands in for it through APPDATA.
    std::filesystem::path appData;
    if (usesSystemEnvironment(environment)) {
        appData = roamingAppData();
    } else if (const auto value = environment(kAppDataVariable)) {
        appData = *value;
    }
    if (appData.empty() || !appData.is_absolute()) return {};
    return appData / folderName;
}

bool isWritableFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    // Windows keeps no write bit on folders that means anything here: only
    // making a file tells. The file goes away when its handle closes.
    const std::wstring stem = L".skyjump-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        const std::filesystem::path probe = folder / (stem + std::to_wstring(attempt));
        const HANDLE handle = CreateFileW(
            probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

}  // namespace tk
