/*
 * Checks how the toolkit finds the per-user data folder, reads environment variables and tests a
 * folder for writing. `userDataFolder` is given either the real process or a lookup built by
 * `fakeEnvironment`, so most cases never touch the process's own variables. The real-process case
 * compares against the shell's known folder instead. The writable-folder cases run in the
 * `TempFolder` fixture, which gives each test its own folder and clears read-only attributes
 * before removing it.
 */
#include "toolkit/user_folders.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr char16_t kProgramName[] = u"Skyjump";

// The map is copied into the lambda, so the lookup outlives its argument; a name not in the map
// reads as unset (nullopt), which differs from a present empty value.
tk::EnvironmentLookup fakeEnvironment(std::map<std::string, std::wstring> variables) {
    return [variables](std::string_view name) -> std::optional<std::wstring> {
        const auto it = variables.find(std::string(name));
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
}

fs::path knownRoamingAppData() {
    PWSTR folder = nullptr;
    fs::path path;
    // On failure the path stays empty, which the real-process test then rejects with its
    // assertion.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
        path = folder;
    }
    // Freed on both paths; when the call left `folder` null, CoTaskMemFree does nothing.
    CoTaskMemFree(folder);
    return path;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep parallel runs and separate cases apart; `remove_all`
        // first clears anything left under the same name.
        dir_ = fs::temp_directory_path() /
               (L"skyjump-win32-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                fs::path(info->name()).wstring());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Errors are swallowed so a teardown never throws when the folder is already gone or
        // partly removed.
        std::error_code ignored;
        // A read-only attribute left by a case would stop the removal.
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST(UserDataFolder, IsTheShellsRoamingAppDataFolderForTheRealProcess) {
    const fs::path appData = knownRoamingAppData();
    ASSERT_FALSE(appData.empty());
    EXPECT_EQ(tk::userDataFolder(kProgramName), appData / L"Skyjump");
}

TEST(UserDataFolder, KeepsTheProgramNameAsItIs) {
    // Windows folders keep their case; Korean names pass through unchanged.
    const auto env = fakeEnvironment({{"APPDATA", L"C:\\Users\\선생님\\AppData\\Roaming"}});
    EXPECT_EQ(tk::userDataFolder(kProgramName, env),
              fs::path(L"C:\\Users\\선생님\\AppData\\Roaming\\Skyjump"));
    EXPECT_EQ(tk::userDataFolder(u"새싹 점프", env),
              fs::path(L"C:\\Users\\선생님\\AppData\\Roaming\\새싹 점프"));
}

// Each case lacks an absolute APPDATA, and the result must then be an empty path, not one built on
// a relative or empty base.
TEST(UserDataFolder, IsEmptyWithoutAnAbsoluteAppData) {
    struct Case {
        const char* what;
        std::map<std::string, std::wstring> variables;
    };
    const Case cases[] = {
        {"unset", {}},
        {"empty", {{"APPDATA", L""}}},
        {"relative", {{"APPDATA", L"AppData\\Roaming"}}},
        // Linux's variables mean nothing here.
        {"only XDG and HOME", {{"XDG_DATA_HOME", L"C:\\data"}, {"HOME", L"C:\\home"}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(tk::userDataFolder(kProgramName, fakeEnvironment(c.variables)).empty())
            << c.what;
    }
}

// Three states in turn: a Korean wide value comes back whole, an empty value is present but empty,
// and a null value deletes the variable so the lookup gives nullopt.
TEST(SystemEnvironment, ReadsWideValuesAndTellsUnsetFromEmpty) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"SKYJUMP_TEST_VALUE", L"한글 값"));
    EXPECT_EQ(tk::systemEnvironment("SKYJUMP_TEST_VALUE"), std::wstring(L"한글 값"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"SKYJUMP_TEST_VALUE", L""));
    EXPECT_EQ(tk::systemEnvironment("SKYJUMP_TEST_VALUE"), std::wstring());
    ASSERT_TRUE(SetEnvironmentVariableW(L"SKYJUMP_TEST_VALUE", nullptr));
    EXPECT_EQ(tk::systemEnvironment("SKYJUMP_TEST_VALUE"), std::nullopt);
}

using WritableFolder = TempFolder;

// After a successful check the folder must still be empty, so any probe file is removed, with both
// an ASCII and a Korean folder name.
TEST_F(WritableFolder, IsAFolderThatTakesANewFileAndLeavesNothingBehind) {
    for (const wchar_t* name : {L"plain", L"학생 자료"}) {
        const fs::path folder = dir_ / name;
        fs::create_directory(folder);
        EXPECT_TRUE(tk::isWritableFolder(folder)) << folder;
        EXPECT_TRUE(fs::is_empty(folder)) << folder;
    }
}

// `{}` is the empty path.
TEST_F(WritableFolder, IsNotAMissingFolderAFileOrNothing) {
    const fs::path file = dir_ / L"FF.wpx";
    std::ofstream(file) << "x";
    EXPECT_FALSE(tk::isWritableFolder(dir_ / L"missing"));
    EXPECT_FALSE(tk::isWritableFolder(file));
    EXPECT_FALSE(tk::isWritableFolder({}));
}

// Files with this process's id and counters 0 to 3 are made first, so the check must still find a
// free name.
TEST_F(WritableFolder, TakesAFileWhileAnotherProbeNameIsTaken) {
    // A probe left by a copy that was killed must not make the folder look read-only.
    for (int i = 0; i < 4; ++i) {
        std::ofstream(dir_ / (L".skyjump-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(i)))
            << "x";
    }
    EXPECT_TRUE(tk::isWritableFolder(dir_));
}

}  // namespace
