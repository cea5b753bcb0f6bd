// The per-user data folder from the environment, and the real probe for a folder that takes files.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <unistd.h>
#endif

#include <map>
#include <optional>
#include <string>

#include "temporary_folder.h"
#include "tests/support/ci_skip.h"
#include "toolkit/user_folders.h"

namespace {

using location_test::fakeEnvironment;
using location_test::listing;
using location_test::ReadOnlyMount;
using location_test::TemporaryFolder;
using location_test::writeBytes;
namespace fs = std::filesystem;

// One row of a data-folder table: a label printed when a check fails, the variables the fake
// environment holds, and the path expected back.
struct DataFolderCase {
    const char* what;
    std::map<std::string, fs::path> variables;
    const char* expected;  // "" for no folder
};

#ifndef _WIN32
// The fake environment holds exactly the listed variables, so an unset variable is simply one
// missing from the map; an empty or relative value must be treated the same way.
TEST(UserDataFolder, FollowsTheXdgRulesOnLinux) {
    const DataFolderCase cases[] = {
        {"XDG_DATA_HOME set", {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/t"}}, "/data/skyjump"},
        {"XDG_DATA_HOME unset", {{"HOME", "/home/t"}}, "/home/t/.local/share/skyjump"},
        {"XDG_DATA_HOME empty counts as unset",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/t"}},
         "/home/t/.local/share/skyjump"},
        {"a relative XDG_DATA_HOME is ignored",
         {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/t"}},
         "/home/t/.local/share/skyjump"},
        {"a trailing slash adds no empty part", {{"XDG_DATA_HOME", "/data/"}}, "/data/skyjump"},
        {"no HOME and no XDG_DATA_HOME", {}, ""},
        {"a relative HOME names no folder", {{"HOME", "home"}}, ""},
        {"a blank in the folder name", {{"HOME", "/home/t e"}}, "/home/t e/.local/share/skyjump"},
    };
    // Both sides are lexically normalised, so "/data/" and "/data" compare as the same folder. The
    // second check states on its own whether any folder came back, so a case expecting none fails
    // with a plain message.
    for (const auto& c : cases) {
        const fs::path folder = tk::userDataFolder(u"Skyjump", fakeEnvironment(c.variables));
        EXPECT_EQ(folder.lexically_normal(), fs::path(c.expected).lexically_normal()) << c.what;
        EXPECT_EQ(folder.empty(), std::string(c.expected).empty()) << c.what;
    }
}

// Only ASCII letters are lowered: "SkyJump2" gives "skyjump2" with its digit kept, and "새싹 Jump"
// keeps its Hangul and its blank, lowering only the J.
TEST(UserDataFolder, LowersOnlyAsciiLettersOfTheProgramName) {
    const auto environment = fakeEnvironment({{"XDG_DATA_HOME", "/d"}});
    EXPECT_EQ(tk::userDataFolder(u"SkyJump2", environment), fs::path("/d/skyjump2"));
    EXPECT_EQ(tk::userDataFolder(u"새싹 Jump", environment), fs::path("/d/새싹 jump"));
}

#else
// Unlike on Linux, the program name keeps its case here: "Skyjump" stays "Skyjump" under APPDATA.
TEST(UserDataFolder, IsInTheRoamingApplicationDataOnWindows) {
    const DataFolderCase cases[] = {
        {"APPDATA set",
         {{"APPDATA", "C:\\Users\\t\\AppData\\Roaming"}},
         "C:\\Users\\t\\AppData\\Roaming\\Skyjump"},
        {"no APPDATA", {}, ""},
        {"a relative APPDATA names no folder", {{"APPDATA", "Roaming"}}, ""},
    };
    for (const auto& c : cases) {
        const fs::path folder = tk::userDataFolder(u"Skyjump", fakeEnvironment(c.variables));
        EXPECT_EQ(folder.lexically_normal(), fs::path(c.expected).lexically_normal()) << c.what;
        EXPECT_EQ(folder.empty(), std::string(c.expected).empty()) << c.what;
    }
}
#endif

#ifndef _WIN32
// With no environment argument, the real process environment is read. XDG_DATA_HOME is pointed at
// a fresh folder and put back afterwards.
TEST(UserDataFolder, ReadsTheProcessEnvironmentByDefault) {
    TemporaryFolder temporary;
    const std::string previous = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    // Whether the variable existed is kept apart from its value, so an unset variable is unset
    // again rather than left set to an empty string.
    const bool hadPrevious = getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", temporary.path().c_str(), 1);
    EXPECT_EQ(tk::userDataFolder(u"Skyjump"), temporary.path() / "skyjump");
    if (hadPrevious) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

#endif

TEST(WritableFolder, ProbesByMakingAFile) {
#ifdef _WIN32
    GTEST_SKIP() << "links to folders need a privilege on Windows (tests/platform probes there)";
#endif
    // The folder holds a plain file and a directory link to the folder itself, which are the two
    // names the listing below must still show.
    TemporaryFolder temporary;
    const fs::path file = temporary.path() / "plain file";
    writeBytes(file, "x");
    const fs::path link = temporary.path() / "link to folder";
    fs::create_directory_symlink(temporary.path(), link);

    EXPECT_TRUE(tk::isWritableFolder(temporary.path()));
    EXPECT_TRUE(tk::isWritableFolder(link)) << "a link to a writable folder";
    EXPECT_FALSE(tk::isWritableFolder(temporary.path() / "missing"));
    EXPECT_FALSE(tk::isWritableFolder(file)) << "a file is no folder";
    EXPECT_FALSE(tk::isWritableFolder(fs::path()));
    // The probe leaves nothing behind.
    EXPECT_EQ(listing(temporary.path()),
              (std::vector<std::string>{"link to folder", "plain file"}));
}

// The mount's fill step writes a file before the remount to read-only, so the probe meets a folder
// that has contents but refuses new ones.
TEST(WritableFolder, AReadOnlyMountIsNotWritableEvenForRoot) {
    TemporaryFolder temporary;
    const fs::path folder = temporary.path() / "ro";
    ReadOnlyMount mount(folder, [&] { writeBytes(folder / "FF.wpx", "shipped"); });
    // Without the mount there is no read-only folder to probe. Whether this stops the test as a
    // skip or a failure depends on mounts being possible on this system and on the run being in
    // CI.
    if (!mount.mounted())
        SKIP_OR_FAIL_IF(ReadOnlyMount::kMountsHere && skyjump_test::inCi(),
                        "cannot mount a tmpfs here (needs root)");
    EXPECT_FALSE(tk::isWritableFolder(folder));
}

#ifndef _WIN32
// A folder of one's own without the write bit is refused, one with it is
// taken. Root writes whatever the bits say: as root, the probe runs in a child
// that has become the user nobody, who owns both folders.
TEST(WritableFolder, PermissionBitsCountForOrdinaryUsers) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's files have no owners, and no child process can start";
#else
    constexpr uid_t kNobody = 65534;
    TemporaryFolder temporary;
    const fs::path locked = temporary.path() / "locked";
    const fs::path open = temporary.path() / "open";
    fs::create_directory(locked);
    fs::create_directory(open);
    // The locked folder keeps only read and search for its owner, with no write bit.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() == 0) {
        // The child reaches both folders through the temporary one.
        fs::permissions(temporary.path(), fs::perms::others_exec | fs::perms::group_exec,
                        fs::perm_options::add);
        ASSERT_EQ(::chown(locked.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(open.c_str(), kNobody, kNobody), 0);
        // The block runs in a child process. Groups are dropped before the group id, and the group
        // id before the user id, because once the user id is nobody the process can no longer
        // change its groups. Exit codes 2, 3 and 4 match the message below.
        EXPECT_EXIT(
            {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                    ::setuid(kNobody) != 0) {
                    ::_exit(2);
                }
                if (tk::isWritableFolder(locked)) ::_exit(3);
                ::_exit(tk::isWritableFolder(open) ? 0 : 4);
            },
            testing::ExitedWithCode(0), "")
            << "2: could not become nobody, 3: the folder without the write bit was taken, "
               "4: nobody's own writable folder was refused";
    } else {
        // Not root: the current user made and owns both folders, so the permission bits alone
        // decide the result.
        EXPECT_FALSE(tk::isWritableFolder(locked));
        EXPECT_TRUE(tk::isWritableFolder(open));
    }
    // The owner gets every bit back on the locked folder before the temporary folder is removed.
    fs::permissions(locked, fs::perms::owner_all);
#endif
}

#endif

}  // namespace
