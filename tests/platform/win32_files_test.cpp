// What Windows does differently from Linux under the file functions: the
// read-only attribute, mandatory byte-range locks, files held open by other
// programs, and names in any script whatever the system's code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>

#include "toolkit/files.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kShouldStillWait = std::chrono::milliseconds(300);
constexpr auto kMustHaveFinished = std::chrono::seconds(30);

class Win32Files : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               (L"skyjump-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                fs::path(info->name()).wstring());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(dir_, ignored);
    }

    fs::path file() const { return dir_ / L"FF.wpx"; }

    std::set<std::wstring> names(const fs::path& folder) const {
        std::set<std::wstring> result;
        for (const auto& entry : fs::directory_iterator(folder)) {
            result.insert(entry.path().filename().wstring());
        }
        return result;
    }

    fs::path dir_;
};

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "<unreadable>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readAll(tk::FileReader& reader) {
    std::string bytes;
    char buffer[64];
    for (;;) {
        const auto got = reader.read(buffer, sizeof buffer);
        if (!got.ok() || got.value() == 0) return bytes;
        bytes.append(buffer, got.value());
    }
}

TEST_F(Win32Files, AReadOnlyFileIsRefusedAndKept) {
    writeBytes(file(), "old");
    ASSERT_TRUE(SetFileAttributesW(file().c_str(), FILE_ATTRIBUTE_READONLY));
    const tk::FileStatus status = tk::replaceFile(file(), "new");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().problem, tk::FileProblem::ReadOnlyFile);
    EXPECT_EQ(readBytes(file()), "old");
    EXPECT_EQ(GetFileAttributesW(file().c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(names(dir_), std::set<std::wstring>{L"FF.wpx"});
}

TEST_F(Win32Files, AReplacedFileKeepsItsAttributes) {
    writeBytes(file(), "old");
    ASSERT_TRUE(SetFileAttributesW(file().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(tk::replaceFile(file(), "new").ok());
    EXPECT_EQ(readBytes(file()), "new");
    EXPECT_TRUE(GetFileAttributesW(file().c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(names(dir_), std::set<std::wstring>{L"FF.wpx"});
}

TEST_F(Win32Files, AFolderInTheWayIsReportedAndKept) {
    fs::create_directory(file());
    const tk::FileStatus status = tk::replaceFile(file(), "new");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().problem, tk::FileProblem::FolderInTheWay);
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_EQ(names(dir_), std::set<std::wstring>{L"FF.wpx"});
}

// Whatever the system's code page, Korean names are made, read and locked.
TEST_F(Win32Files, KoreanNamesWorkInEveryCodePage) {
    const fs::path folder = dir_ / L"3학년 2반";
    fs::create_directory(folder);
    const fs::path korean = folder / L"봄 낱말.wpx";
    for (const char* bytes : {"first", "second"}) {
        ASSERT_TRUE(tk::replaceFile(korean, bytes).ok()) << bytes;
        tk::FileReader reader(korean);
        ASSERT_TRUE(reader.isOpen());
        EXPECT_EQ(readAll(reader), bytes);
    }
    auto lock = tk::lockFile(korean);
    ASSERT_TRUE(lock.ok());
    EXPECT_TRUE(lock.value().held());
    EXPECT_EQ(names(folder), std::set<std::wstring>{L"봄 낱말.wpx"});
}

// Windows locks are mandatory for the bytes they cover: a lock on the stage
// file must still let every program read it, and replace it.
TEST_F(Win32Files, AHeldLockStopsNeitherReadingNorReplacing) {
    writeBytes(file(), "old");
    auto lock = tk::lockFile(file());
    ASSERT_TRUE(lock.ok());
    tk::FileReader reader(file());
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(readAll(reader), "old");
    EXPECT_EQ(readBytes(file()), "old");
    ASSERT_TRUE(tk::replaceFile(file(), "new").ok());
    EXPECT_EQ(readBytes(file()), "new");
}

// A reader open on the file, as another copy of the game loading it, does not
// stop a save, and keeps reading what it opened.
TEST_F(Win32Files, AnOpenReaderDoesNotStopAReplace) {
    writeBytes(file(), "old");
    tk::FileReader reader(file());
    ASSERT_TRUE(reader.isOpen());
    ASSERT_TRUE(tk::replaceFile(file(), "new").ok());
    EXPECT_EQ(readAll(reader), "old");
    EXPECT_EQ(readBytes(file()), "new");
}

// A program that opened the file without letting others delete it (as many
// editors do while a file is open) makes the save fail; nothing is lost.
TEST_F(Win32Files, AFileHeldOpenByAnotherProgramFailsTheSaveAndStaysWhole) {
    writeBytes(file(), "old");
    const HANDLE other = CreateFileW(file().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const tk::FileStatus status = tk::replaceFile(file(), "new");
    CloseHandle(other);
    ASSERT_FALSE(status.ok());
    EXPECT_FALSE(status.error().systemText.empty());
    EXPECT_EQ(readBytes(file()), "old");
    EXPECT_EQ(names(dir_), std::set<std::wstring>{L"FF.wpx"});
}

TEST_F(Win32Files, DevicesAreNoFiles) {
    for (const wchar_t* device : {L"NUL", L"CON"}) {
        EXPECT_FALSE(tk::FileReader(device).isOpen()) << device;
    }
}

// A lock on a file that does not exist yet is held by name: two spellings of
// one name wait for each other, and the file is not made.
TEST_F(Win32Files, ALockOnAMissingFileMakesNothingAndIsHeldByName) {
    auto first = tk::lockFile(file());
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(fs::exists(file()));
    const fs::path otherSpelling = dir_ / L"." / L"ff.WPX";
    auto second = std::async(std::launch::async, [&] { return tk::lockFile(otherSpelling).ok(); });
    EXPECT_EQ(second.wait_for(kShouldStillWait), std::future_status::timeout);
    first = tk::FileLock();
    ASSERT_EQ(second.wait_for(kMustHaveFinished), std::future_status::ready);
    EXPECT_TRUE(second.get());
    EXPECT_TRUE(names(dir_).empty());
}

}  // namespace
