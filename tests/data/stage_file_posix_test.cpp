// The stage file against what only a POSIX system has: links, pipes, the
// permission bits, size limits and small file systems of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "data/stage_file.h"
#include "temp_folder.h"
#include "tests/support/ci_skip.h"

namespace stagefile {
namespace {

using stagefile_test::readBytes;
using stagefile_test::TempFolder;
using stagefile_test::writeBytes;
namespace fs = std::filesystem;

constexpr std::u16string_view kNotSaved = u"스테이지 파일을 저장하지 못했습니다: ";
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

std::u16string notSaved(std::u16string_view reason) {
    return std::u16string(kNotSaved).append(reason);
}

class StageFilePosix : public testing::Test {
  protected:
    fs::path path() const { return dir_ / "FF.wpx"; }
    // Loads on another thread so that a blocking open fails the test instead of hanging it.
    bool loadsWithoutBlocking(StageTable& table) {
        auto done = std::async(std::launch::async, [&] { loadStageFile(path(), table); });
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
        // Release a reader stuck on a FIFO so the test can end.
        const int fd = ::open(path().c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
        return false;
    }
    TempFolder dir_;
};

TEST_F(StageFilePosix, AnythingButARegularFileCountsAsMissing) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path().c_str(), 0644), 0); }},
        // An endless device: reading it would never end.
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path()); }},
        {"dangling link", [&] { fs::create_symlink(dir_ / "none", path()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path());
        c.make();
        StageTable table;
        table.setRaw(0, "kept");
        ASSERT_TRUE(loadsWithoutBlocking(table));
        EXPECT_EQ(table.raw(0), "kept");
    }
}

TEST_F(StageFilePosix, ALinkToARegularFileIsRead) {
    writeBytes(dir_ / "real.txt", "x\r\ny");
    fs::create_symlink(dir_ / "real.txt", path());
    StageTable table;
    loadStageFile(path(), table);
    EXPECT_EQ(table.raw(0), "x");
    EXPECT_EQ(table.raw(1), "y");
}

// A stage file copied as a link: the save writes the file the link names,
// relative links included, and the link stays a link.
TEST_F(StageFilePosix, ASaveWritesThroughALink) {
    struct Case {
        const char* name;
        fs::path linkTarget;
        bool targetExists;
    };
    const Case cases[] = {
        {"to a missing file", dir_ / "stages.txt", false},
        {"to an existing file", dir_ / "stages.txt", true},
        {"relative, through a second link", "second-link", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path());
        fs::remove(dir_ / "stages.txt");
        fs::remove(dir_ / "second-link");
        fs::create_symlink("stages.txt", dir_ / "second-link");
        if (c.targetExists) writeBytes(dir_ / "stages.txt", "old\r\n");
        fs::create_symlink(c.linkTarget, path());

        StageTable table;
        const SaveResult result = saveStage(table, 2, u"기차;칙칙폭폭;", path());
        ASSERT_TRUE(result.ok) << testing::PrintToString(result.message);
        EXPECT_TRUE(fs::is_symlink(path()));
        const std::string written = readBytes(dir_ / "stages.txt");
        EXPECT_EQ(written.substr(0, 5), c.targetExists ? "old\r\n" : "\r\n\r\n\xB1");
        EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), 10);
        EXPECT_EQ(dir_.names(), (std::set<std::string>{"FF.wpx", "second-link", "stages.txt"}));
    }
}

// Renaming over a pipe or a device would replace it; through a link, as
// superuser, that could be a system file.
TEST_F(StageFilePosix, AFileThatIsNoRegularFileIsNotReplaced) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
    fs::create_symlink("pipe", path());
    StageTable table;
    const SaveResult result = saveStage(table, 0, u"x", path());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, notSaved(u"같은 이름의 특수 파일이 있습니다"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"FF.wpx", "pipe"}));
}

// Marked read-only by the user: kept, even though root could replace it.
TEST_F(StageFilePosix, AReadOnlyFileIsRefusedAndKept) {
    writeBytes(path(), "old\r\n");
    fs::permissions(path(), kReadOnly);
    StageTable table;
    const SaveResult result = saveStage(table, 0, u"새", path());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, notSaved(u"읽기 전용 파일입니다"));
    EXPECT_EQ(readBytes(path()), "old\r\n");
    EXPECT_EQ(table.text(0), u"새");
}

// As an ordinary user: a file or folder that is not theirs to write is refused
// with the system's permission reason, and nothing changes.
TEST_F(StageFilePosix, AnOrdinaryUserWithoutWritePermissionIsRefused) {
    if (::geteuid() != 0) SKIP_UNLESS_CI("needs the superuser to become another user");
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        fs::perms folder;
        bool fileExists;
    };
    const Case cases[] = {
        // The folder would allow a rename over the file; the file's own bits do not.
        {"someone else's file", fs::perms::all, true},
        {"someone else's folder",
         fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
             fs::perms::others_read | fs::perms::others_exec,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path());
        if (c.fileExists) writeBytes(path(), "root's\r\n");
        fs::permissions(dir_.path(), c.folder);
        EXPECT_EXIT(
            {
                if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
                StageTable table;
                const SaveResult result = saveStage(table, 0, u"x", path());
                ::_exit(!result.ok && result.message == notSaved(u"파일에 쓸 권한이 없습니다") ? 0
                                                                                               : 1);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(readBytes(path()), c.fileExists ? "root's\r\n" : "<unreadable>");
        EXPECT_EQ(dir_.names().size(), c.fileExists ? 1u : 0u);
    }
}

TEST_F(StageFilePosix, AWritableFileKeepsItsPermissions) {
    writeBytes(path(), "old\r\n");
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path(), mode);
    StageTable table;
    ASSERT_TRUE(saveStage(table, 0, u"a", path()).ok);
    EXPECT_EQ(fs::status(path()).permissions(), mode);
}

TEST_F(StageFilePosix, AWriteCutShortLeavesTheOldFileWholeAndNoTemporaryFile) {
    const std::string old("old line\r\n");
    writeBytes(path(), old);
    // The file-size limit makes the write fail part way, as a full disk would.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    StageTable table;
    const SaveResult result = saveStage(table, 0, std::u16string(200, u'x'), path());

    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readBytes(path()), old);
    EXPECT_EQ(dir_.names(), std::set<std::string>{"FF.wpx"});
}

// A small file system of the test's own, mounted over a folder (needs the superuser).
class SmallFileSystem {
  public:
    SmallFileSystem(const fs::path& folder, const char* options) : folder_(folder) {
        fs::create_directory(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    bool remount(const char* options) {
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, options) == 0;
    }

  private:
    fs::path folder_;
    bool mounted_ = false;
    std::string why_;
};

TEST_F(StageFilePosix, AFullDiskIsReportedAndTheOldFileStaysWhole) {
    const fs::path folder = dir_ / "disk";
    SmallFileSystem disk(folder, "size=64k");
    if (!disk.mounted()) SKIP_UNLESS_CI("cannot mount a tmpfs here: " << disk.why());
    const std::string old = "old stage\r\n";
    writeBytes(folder / "FF.wpx", old);
    // Fill every block left.
    {
        const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    StageTable table;
    const SaveResult result = saveStage(table, 0, std::u16string(3000, u'가'), folder / "FF.wpx");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, notSaved(u"디스크 공간이 부족합니다"));
    EXPECT_EQ(readBytes(folder / "FF.wpx"), old);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"FF.wpx", "filler"}));
}

TEST_F(StageFilePosix, AReadOnlyFileSystemIsReported) {
    const fs::path folder = dir_ / "disk";
    SmallFileSystem disk(folder, "size=64k");
    if (!disk.mounted()) SKIP_UNLESS_CI("cannot mount a tmpfs here: " << disk.why());
    writeBytes(folder / "FF.wpx", "old\r\n");
    ASSERT_TRUE(disk.remount("ro"));
    StageTable table;
    const SaveResult result = saveStage(table, 0, u"x", folder / "FF.wpx");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, notSaved(u"읽기 전용 파일 시스템입니다"));
    EXPECT_EQ(readBytes(folder / "FF.wpx"), "old\r\n");
}

// flock belongs to an open file description: a second process waits just as a
// second open file in this process does.
TEST_F(StageFilePosix, ASaveWaitsForALockHeldByAnotherProcess) {
    writeBytes(path(), "a\r\n");
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls past this point would be strictly right;
        // the lock and the pipes are plain system calls.
        tk::FileResult<tk::FileLock> lock = tk::lockFile(path());
        const char held = lock.ok() && lock.value().held() ? 'y' : 'n';
        if (::write(fromChild[1], &held, 1) != 1) ::_exit(1);
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1) ::_exit(1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(fromChild[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');

    StageTable table;
    auto save = std::async(std::launch::async, [&] { return saveStage(table, 1, u"b", path()); });
    EXPECT_EQ(save.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    const char go = 'g';
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(save.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(save.get().ok);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}

}  // namespace
}  // namespace stagefile
