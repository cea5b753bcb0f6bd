// What Windows shows about the built program, read back from skyjump.exe as
// Explorer and Task Manager read it: the version resource and the sizes of
// the program's icon.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kProgram[] = SKYJUMP_PROGRAM_PATH;
constexpr wchar_t kVersion[] = SKYJUMP_VERSION;
// Korean, Unicode: the one language the resource is written in.
constexpr wchar_t kStrings[] = L"\\StringFileInfo\\041204B0\\";

std::vector<BYTE> versionInfo() {
    const DWORD size = GetFileVersionInfoSizeW(kProgram, nullptr);
    std::vector<BYTE> data(size);
    if (size == 0 || !GetFileVersionInfoW(kProgram, 0, size, data.data())) return {};
    return data;
}

std::wstring versionString(std::vector<BYTE>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(kStrings) + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value));
}

bool hasHangul(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c >= 0xAC00 && c <= 0xD7A3) return true;
    }
    return false;
}

TEST(ProgramResources, TheVersionResourceNamesTheGameInKorean) {
    std::vector<BYTE> info = versionInfo();
    ASSERT_FALSE(info.empty()) << "no version resource in the program";
    EXPECT_EQ(versionString(info, L"ProductName"), L"새싹 점프");
    EXPECT_EQ(versionString(info, L"ProductVersion"), kVersion);
    EXPECT_EQ(versionString(info, L"FileVersion").rfind(kVersion, 0), 0u);
    EXPECT_EQ(versionString(info, L"OriginalFilename"), L"skyjump.exe");
    EXPECT_TRUE(hasHangul(versionString(info, L"FileDescription")));
    EXPECT_NE(versionString(info, L"LegalCopyright").find(L"©"), std::wstring::npos);

    // The fixed part carries the same version in numbers.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionMS));
    EXPECT_EQ(std::wstring(kVersion).rfind(numbers, 0), 0u);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    // The language Explorer looks up.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, sizeof(Translation));
    EXPECT_EQ(translation->language, 0x0412);
    EXPECT_EQ(translation->codePage, 1200);
}

// An icon group's directory as resources store it.
#pragma pack(push, 2)
struct GroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
struct GroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

TEST(ProgramResources, TheIconHasEverySmallSizeInFullColour) {
    const HMODULE program = LoadLibraryExW(
        kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);
    const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(found, nullptr) << "no icon group 1";
    const auto* header =
        static_cast<const GroupHeader*>(LockResource(LoadResource(program, found)));
    ASSERT_NE(header, nullptr);
    const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
    std::set<std::pair<int, int>> sizes;  // (side, bits a pixel)
    for (WORD i = 0; i < header->count; ++i) {
        sizes.insert({entries[i].width == 0 ? 256 : entries[i].width, entries[i].bits});
    }
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.count({side, 32})) << side << " px in 32-bit colour";
    }
    FreeLibrary(program);
}

// A setting of the program's manifest as the system's own reader of
// manifests gives it when the program starts; empty when it has none.
std::wstring manifestSetting(const wchar_t* nameSpace, const wchar_t* name) {
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = kProgram;
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    const HANDLE context = CreateActCtxW(&request);
    if (context == INVALID_HANDLE_VALUE) return {};
    std::wstring value(256, L'\0');
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, nameSpace, name, value.data(), value.size(), &written)) {
        written = 0;
    }
    ReleaseActCtx(context);
    value.resize(written > 0 ? written - 1 : 0);  // less the closing NUL
    return value;
}

// Drawn at each monitor's own DPI, sharp at every scale: per monitor v2
// where Windows 10 has it, else v1, and Windows 8.1's older spelling.
TEST(ProgramResources, TheManifestAsksForEachMonitorsDpi) {
    EXPECT_EQ(
        manifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
        L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(
        manifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
        L"true/pm");
}

}  // namespace
