/*
 * Tests the conversions between native '/' paths and program-form paths, which use backslashes.
 * The cases cover the application folder with and without a trailing separator, the collapsing of
 * separator runs, and the round trip between the two forms. A rooted native path becomes a program
 * path that starts with a backslash, and an empty native folder is reported as the root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "toolkit/paths.h"

namespace {

// One folder case: the native path, the program-form folder expected from it with no trailing
// separator unless it is the root, and that folder after withTrailingSeparator.
struct FolderCase {
    const char* native;
    const char16_t* folder;         // as the platform reports it
    const char16_t* withSeparator;  // the folder with exactly one separator at its end
};

class AppFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AppFolder, KeepsExactlyOneTrailingSeparator) {
    const auto& c = GetParam();
    const std::u16string folder = tk::appFolderFromNative(std::filesystem::path(c.native));
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(tk::withTrailingSeparator(folder), c.withSeparator);
}

// Both "" and "/" give the root "\\". Any number of trailing slashes is dropped. Spaces and Hangul
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Folders, AppFolder,
    ::testing::Values(FolderCase{"/", u"\\", u"\\"}, FolderCase{"", u"\\", u"\\"},
                      FolderCase{"/opt/skyjump", u"\\opt\\skyjump", u"\\opt\\skyjump\\"},
                      FolderCase{"/opt/skyjump/", u"\\opt\\skyjump", u"\\opt\\skyjump\\"},
                      FolderCase{"/opt/skyjump///", u"\\opt\\skyjump", u"\\opt\\skyjump\\"},
                      FolderCase{"/home/교실/새 폴더", u"\\home\\교실\\새 폴더",
                                 u"\\home\\교실\\새 폴더\\"}));

TEST(NativePath, CollapsesSeparatorRunsSoRootNamesStayValid) {
    struct Case {
        const char16_t* program;
        const char* native;
    };
    const Case cases[] = {
        // The effects are named folder + "\box.wav"; at the root that doubles the separator.
        {u"\\\\box.wav", "/box.wav"},
        {u"\\opt\\skyjump\\\\jump.wav", "/opt/skyjump/jump.wav"},
        {u"\\a b\\c.mp3", "/a b/c.mp3"},
        {u"\\home\\교실\\새 폴더\\bg.mp3", "/home/교실/새 폴더/bg.mp3"},
        {u"", ""},
    };
    // The empty program path maps to the empty native path, not to the root.
    for (const Case& c : cases) {
        EXPECT_EQ(tk::nativePathFromProgram(c.program), std::filesystem::path(c.native))
            << c.native;
    }
}

// "relative/name" must come back as it was, so a relative name gets no leading separator added.
// Every '/' must be turned, so no '/' may remain.
TEST(ProgramPath, TurnsEverySeparatorAndComesBackUnchanged) {
    const char* const natives[] = {"/", "/opt/skyjump/box.wav", "/home/교실/새 폴더/FF.wpx",
                                   "relative/name"};
    for (const char* native : natives) {
        const std::u16string program = tk::programPathFromNative(native);
        EXPECT_EQ(program.find(u'/'), std::u16string::npos) << native;
        EXPECT_EQ(tk::nativePathFromProgram(program), std::filesystem::path(native)) << native;
    }
    EXPECT_EQ(tk::programPathFromNative("/home/교실/새 폴더"), u"\\home\\교실\\새 폴더");
}

// The empty string counts as the root and becomes "\\". A string that already ends in a separator
// is returned as it is.
TEST(TrailingSeparator, AddsOneOnlyWhereNoneIs) {
    EXPECT_EQ(tk::withTrailingSeparator(u""), u"\\");
    EXPECT_EQ(tk::withTrailingSeparator(u"\\"), u"\\");
    EXPECT_EQ(tk::withTrailingSeparator(u"\\opt"), u"\\opt\\");
    EXPECT_EQ(tk::withTrailingSeparator(u"\\opt\\"), u"\\opt\\");
}

}  // namespace
