// The font files Windows has, by family, for the toolkit's own text: the
// system's list of installed fonts, for all users and for this one.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <algorithm>

#include "toolkit/backend.h"
#include "toolkit/win32/font_names.h"

namespace tk::backend {

namespace {

constexpr wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::filesystem::path fontsFolder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Fonts, KF_FLAG_DEFAULT, nullptr, &folder);
    std::filesystem::path path;
    if (SUCCEEDED(result) && folder != nullptr) path = folder;
    // Freed whatever the result: the call may allocate even when it fails.
    CoTaskMemFree(folder);
    return path;
}

// The files one key lists for any of names; names without a folder lie in
// the system's Fonts folder.
void addListedFiles(HKEY root, const std::vector<Text>& names,
                    std::vector<std::filesystem::path>& files) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD longestName = 0;
    DWORD longestData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &longestName, &longestData, nullptr, nullptr);
    std::wstring name(longestName + 1, L'\0');
    std::vector<BYTE> data(longestData + sizeof(wchar_t));
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = DWORD(name.size());
        DWORD dataLength = DWORD(data.size() - sizeof(wchar_t));
        DWORD type = 0;
        const LSTATUS status = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type,
                                             data.data(), &dataLength);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        const std::u16string_view valueName(reinterpret_cast<const char16_t*>(name.data()),
                                            nameLength);
        const bool wanted = std::any_of(names.begin(), names.end(), [&](const Text& family) {
            return win32::namesFamily(valueName, family);
        });
        if (!wanted) continue;
        std::fill_n(data.begin() + dataLength, sizeof(wchar_t), BYTE(0));
        const std::filesystem::path file(reinterpret_cast<const wchar_t*>(data.data()));
        if (file.empty()) continue;
        const std::filesystem::path full = file.is_absolute() ? file : fontsFolder() / file;
        if (std::find(files.begin(), files.end(), full) == files.end()) files.push_back(full);
    }
    RegCloseKey(key);
}

}  // namespace

std::vector<std::filesystem::path> systemFontFiles(const Text& family) {
    const std::vector<Text> names = win32::familyNames(family);
    std::vector<std::filesystem::path> files;
    addListedFiles(HKEY_LOCAL_MACHINE, names, files);
    addListedFiles(HKEY_CURRENT_USER, names, files);
    return files;
}

}  // namespace tk::backend
