// Where the stage file lives: beside a writable portable program, in the
// user's own folder for an installed or read-only one, or the file named on the
// command line.

#include "data/stage_location.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/location/temporary_folder.h"
#include "tests/support/ci_skip.h"

namespace {

using location_test::fakeEnvironment;
using location_test::listing;
using location_test::readBytes;
using location_test::ReadOnlyMount;
using location_test::TemporaryFolder;
using location_test::writeBytes;
namespace fs = std::filesystem;

// Both contents are distinct, so reading the bytes tells the shipped file apart from a user's
// edited copy.
constexpr char kShipped[] = "shipped stages\r\n";
constexpr char kEdited[] = "the teacher's stages\r\n";

// An application folder holding the shipped stage file, a per-user folder that
// does not exist yet, and a current folder, all inside one temporary folder.
class StageLocation : public ::testing::Test {
  protected:
    // Only the shipped file and the current folder exist at the start. The per-user folder is left
    // missing, so tests can see whether chooseStageFile creates it.
    StageLocation() {
        writeBytes(app() / "FF.wpx", kShipped);
        fs::create_directories(current());
    }

    fs::path app() const { return root_.path() / "app folder"; }
    // This mirrors the HOME-based data folder layout. The environment test's case with
    // XDG_DATA_HOME unset therefore expects this same path.
    fs::path user() const { return root_.path() / "home" / ".local" / "share" / "skyjump"; }
    fs::path current() const { return root_.path() / "current"; }

    // A system whose application folder takes files or not, and holds an
    // installed game or a portable one, as asked.
    stagefile::StageLocationSystem system(bool appWritable, bool installed = false) const {
        stagefile::StageLocationSystem s;
        // Only app() gets the asked-for answer. Every other folder, the per-user one included, is
        // checked for real by tk::isWritableFolder.
        s.isWritableFolder = [appWritable, app = app()](const fs::path& folder) {
            return folder == app ? appWritable : tk::isWritableFolder(folder);
        };
        // Only app() can count as installed, and only when asked, so every other folder reads as
        // portable.
        s.isInstalled = [installed, app = app()](const fs::path& folder) {
            return folder == app && installed;
        };
        // Both folders are fixed paths inside the temporary root, so no test touches the real home
        // or working folder.
        s.userDataFolder = [user = user()] { return user; };
        s.currentFolder = [current = current()] { return current; };
        return s;
    }

    // Runs chooseStageFile with app() as the program's folder, the given arguments, and the faked
    // system built from the flags.
    fs::path choose(bool appWritable, const std::vector<std::u16string>& arguments = {},
                    bool installed = false) const {
        return stagefile::chooseStageFile(app(), arguments, system(appWritable, installed));
    }

    TemporaryFolder root_;
};

// A writable portable folder is used in place. The path points beside the program, nothing is
// copied, and no per-user folder is created.
TEST_F(StageLocation, AWritableApplicationFolderKeepsTheFileBesideTheProgram) {
    EXPECT_EQ(choose(true), app() / "FF.wpx");
    EXPECT_FALSE(fs::exists(root_.path() / "home")) << "no per-user folder is made";
    EXPECT_EQ(readBytes(app() / "FF.wpx"), kShipped);
}

// A read-only application folder makes the shipped file get copied into the per-user folder, which
// is created for it. Afterward the listing holds only FF.wpx, and the shipped original is
// unchanged.
TEST_F(StageLocation, AReadOnlyApplicationFolderCopiesTheShippedFileAtFirstStart) {
    const fs::path chosen = choose(false);
    EXPECT_EQ(chosen, user() / "FF.wpx");
    EXPECT_EQ(readBytes(chosen), kShipped);
    EXPECT_EQ(listing(user()), std::vector<std::string>{"FF.wpx"}) << "no temporary file left";
    EXPECT_EQ(readBytes(app() / "FF.wpx"), kShipped);
}

// The installer's marker takes precedence over the folder's writability. The shipped file is
// copied only in the cases that choose the user folder.
TEST_F(StageLocation, AnInstalledGameKeepsTheUsersCopyWhateverTheFolderAllows) {
    // The installer's marker decides; without it, whether the folder takes files.
    struct Case {
        const char* what;
        bool installed;
        bool appWritable;
        bool inUserFolder;
    };
    const Case cases[] = {
        {"portable, writable folder", false, true, false},
        {"portable, read-only folder", false, false, true},
        {"installed, writable folder (root, a per-user installation)", true, true, true},
        {"installed, read-only folder", true, false, true},
    };
    for (const auto& c : cases) {
        // Each case starts as a first start, so a copy left by the previous case cannot hide a
        // missing copy.
        fs::remove_all(root_.path() / "home");
        const fs::path expected = c.inUserFolder ? user() / "FF.wpx" : app() / "FF.wpx";
        EXPECT_EQ(choose(c.appWritable, {}, c.installed), expected) << c.what;
        EXPECT_EQ(readBytes(expected), kShipped) << c.what;
        EXPECT_EQ(fs::exists(user()), c.inUserFolder) << c.what;
        EXPECT_EQ(readBytes(app() / "FF.wpx"), kShipped) << c.what;
    }
}

// The default isInstalled looks for kInstalledMarkerFile directly in the application folder. Its
// presence counts and its contents do not, so an empty marker counts too. A file of that name one
// folder deeper does not count.
TEST_F(StageLocation, TheDefaultSystemLooksForTheInstallersMarker) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& marker)> make;
        bool installed;
    };
    const Case cases[] = {
        {"no marker", [](const fs::path&) {}, false},
        {"the marker file", [](const fs::path& p) { writeBytes(p, "installed\r\n"); }, true},
        {"an empty marker file", [](const fs::path& p) { writeBytes(p, ""); }, true},
        {"the marker's name in another folder",
         [](const fs::path& p) { writeBytes(p.parent_path() / "sub" / p.filename(), ""); }, false},
    };
    for (const auto& c : cases) {
        const fs::path marker = app() / stagefile::kInstalledMarkerFile;
        fs::remove_all(root_.path() / "home");
        // Clears the previous case's marker, its subfolder and any user copy, so each case sees
        // only what its make function creates.
        fs::remove(marker);
        fs::remove_all(app() / "sub");
        c.make(marker);
        EXPECT_EQ(stagefile::hasInstalledMarker(app()), c.installed) << c.what;
        auto s = system(true);
        s.isInstalled = stagefile::StageLocationSystem{}.isInstalled;  // the real look
        EXPECT_EQ(stagefile::chooseStageFile(app(), {}, s),
                  c.installed ? user() / "FF.wpx" : app() / "FF.wpx")
            << c.what;
    }
}

// The shipped file is copied only while the user's file is missing. A later start finds the edited
// copy and leaves it as it is, even after the shipped file has changed.
TEST_F(StageLocation, LaterStartsKeepTheUsersEdits) {
    ASSERT_EQ(choose(false), user() / "FF.wpx");
    writeBytes(user() / "FF.wpx", kEdited);
    writeBytes(app() / "FF.wpx", "a newer shipped file\r\n");
    EXPECT_EQ(choose(false), user() / "FF.wpx");
    EXPECT_EQ(readBytes(user() / "FF.wpx"), kEdited);
}

// Any entry already at the user's name stops the copy. Its type stays the same, no second entry
// appears beside it, and an empty file stays empty.
TEST_F(StageLocation, AnythingAlreadyAtTheUsersNameIsLeftAlone) {
    // An empty file, a folder, and a link to nowhere are all the user's business.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"an empty file", [](const fs::path& p) { writeBytes(p, ""); }},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }},
#ifndef _WIN32  // links need a privilege on Windows
        {"a broken link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
#endif
    };
    for (const auto& c : cases) {
        fs::remove_all(user());
        fs::create_directories(user());
        c.make(user() / "FF.wpx");
        // symlink_status reports the link itself. status would follow the link to nowhere and
        // report not_found.
        const auto before = fs::symlink_status(user() / "FF.wpx").type();
        EXPECT_EQ(choose(false), user() / "FF.wpx") << c.what;
        EXPECT_EQ(fs::symlink_status(user() / "FF.wpx").type(), before) << c.what;
        EXPECT_EQ(listing(user()), std::vector<std::string>{"FF.wpx"}) << c.what;
        if (before == fs::file_type::regular) {
            EXPECT_EQ(readBytes(user() / "FF.wpx"), "") << c.what;
        }
    }
}

// The user path is still returned, but no file is made. The per-user folder may or may not exist
// afterward, but it must not hold a partly written file.
TEST_F(StageLocation, WithoutAShippedFileNothingIsMadeAndTheNameStays) {
    fs::remove(app() / "FF.wpx");
    EXPECT_EQ(choose(false), user() / "FF.wpx");
    EXPECT_FALSE(fs::exists(user() / "FF.wpx"));
    EXPECT_TRUE(!fs::exists(user()) || listing(user()).empty()) << "no temporary file left";
}

// A folder at the shipped name is treated like no shipped file, so nothing is copied into the user
// folder.
TEST_F(StageLocation, AShippedNameThatIsNoFileIsNotCopied) {
    fs::remove(app() / "FF.wpx");
    fs::create_directory(app() / "FF.wpx");
    EXPECT_EQ(choose(false), user() / "FF.wpx");
    EXPECT_FALSE(fs::exists(user() / "FF.wpx"));
}

// Because a regular file sits where the home folder should be, creating the user folder fails.
// chooseStageFile still returns the user path rather than throwing or switching to the application
// folder.
TEST_F(StageLocation, AUserFolderThatCannotBeMadeStillGivesItsName) {
    // A file where a parent folder should be: the folder cannot be created.
    writeBytes(root_.path() / "home", "not a folder");
    EXPECT_EQ(choose(false), user() / "FF.wpx");
    EXPECT_FALSE(fs::is_directory(root_.path() / "home"));
}

// An empty path from userDataFolder means there is no per-user location. Even a read-only
// application folder is then used in place.
TEST_F(StageLocation, NoUserFolderAtAllFallsBackToTheApplicationFolder) {
    auto s = system(false);
    s.userDataFolder = [] { return fs::path(); };
    EXPECT_EQ(stagefile::chooseStageFile(app(), {}, s), app() / "FF.wpx");
}

// tk::userDataFolder is driven by a fake environment. On Windows the folder comes from APPDATA,
// under the program name Skyjump. Elsewhere it comes from XDG_DATA_HOME, or from HOME plus
// .local/share when that is unset. Each case also checks that the shipped file was copied there.
TEST_F(StageLocation, TheUserFolderFollowsTheEnvironment) {
    // The real per-user folder rule behind the seam.
    struct Case {
        const char* what;
        std::map<std::string, fs::path> variables;
        fs::path expected;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"APPDATA",
         {{"APPDATA", root_.path() / "data"}},
         root_.path() / "data" / "Skyjump" / "FF.wpx"},
#else
        {"XDG_DATA_HOME set",
         {{"XDG_DATA_HOME", root_.path() / "data"}, {"HOME", root_.path() / "home"}},
         root_.path() / "data" / "skyjump" / "FF.wpx"},
        {"XDG_DATA_HOME unset", {{"HOME", root_.path() / "home"}}, user() / "FF.wpx"},
#endif
    };
    for (const auto& c : cases) {
        auto s = system(false);
        s.userDataFolder = [variables = c.variables] {
            return tk::userDataFolder(stagefile::kUserFolderProgramName,
                                      fakeEnvironment(variables));
        };
        // The fixture's user() is bypassed here, so each case's expected path must also receive
        // the copy of the shipped file.
        EXPECT_EQ(stagefile::chooseStageFile(app(), {}, s), c.expected) << c.what;
        EXPECT_EQ(readBytes(c.expected), kShipped) << c.what;
    }
}

// The first argument is returned as the stage file whatever the folder's writability or
// installation. A relative argument is joined to the current folder, and an empty argument falls
// back to the usual choice.
TEST_F(StageLocation, AFileOnTheCommandLineIsPlayedInstead) {
#ifdef _WIN32
    GTEST_SKIP()
        << "the expected names are narrow strings, which Windows reads in its ANSI code page";
#endif
    struct Case {
        const char* what;
        std::vector<std::u16string> arguments;
        bool appWritable;
        fs::path expected;
    };
    // Neither this folder nor this file is ever created, which the final checks rely on.
    const fs::path absolute = root_.path() / "class 3" / "봄.wpx";
    // The "../x/a.wpx" case shows that the relative name is joined to the current folder but not
    // normalized.
    const Case cases[] = {
        {"an absolute name", {absolute.u16string()}, true, absolute},
        {"an absolute name, read-only folder", {absolute.u16string()}, false, absolute},
        {"a relative name from the current folder", {u"봄.wpx"}, false, current() / "봄.wpx"},
        {"a relative name with folders", {u"../x/a.wpx"}, true, current() / "../x/a.wpx"},
        {"further arguments are ignored", {u"a.wpx", u"b.wpx"}, true, current() / "a.wpx"},
        {"an empty argument names nothing", {u""}, true, app() / "FF.wpx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose(c.appWritable, c.arguments), c.expected) << c.what;
    }
    // Even an installed game plays the named file rather than its per-user copy.
    EXPECT_EQ(choose(true, {absolute.u16string()}, true), absolute) << "an installed game";
    // A named file is neither made nor copied, and no per-user copy is made for it.
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(root_.path() / "home"));
}

// With no current folder known, a relative argument is returned unchanged rather than joined to
// the application folder.
TEST_F(StageLocation, ARelativeNameWithoutACurrentFolderStaysRelative) {
    auto s = system(true);
    s.currentFolder = [] { return fs::path(); };
    EXPECT_EQ(stagefile::chooseStageFile(app(), {u"a.wpx"}, s), fs::path("a.wpx"));
}

TEST_F(StageLocation, TheDefaultSystemProbesAReadOnlyMountForReal) {
    const fs::path installed = root_.path() / "installed";
    // ReadOnlyMount tries to mount a tmpfs at installed, with the lambda writing the shipped file
    // into it. If the mount fails, SKIP_OR_FAIL_IF's condition holds only in CI on systems where
    // kMountsHere is set.
    ReadOnlyMount mount(installed, [&] { writeBytes(installed / "FF.wpx", kShipped); });
    if (!mount.mounted())
        SKIP_OR_FAIL_IF(ReadOnlyMount::kMountsHere && skyjump_test::inCi(),
                        "cannot mount a tmpfs here (needs root)");
    // The default isWritableFolder and isInstalled probe the mount for real. The read-only mount
    // therefore sends the file to the user folder, while the writable app() below keeps it in
    // place.
    stagefile::StageLocationSystem s;  // the real probe
    s.userDataFolder = [user = user()] { return user; };
    EXPECT_EQ(stagefile::chooseStageFile(installed, {}, s), user() / "FF.wpx");
    EXPECT_EQ(readBytes(user() / "FF.wpx"), kShipped);

    stagefile::StageLocationSystem portable;
    portable.userDataFolder = s.userDataFolder;
    EXPECT_EQ(stagefile::chooseStageFile(app(), {}, portable), app() / "FF.wpx");
}

}  // namespace
