#include <gtest/gtest.h>

#include "toolkit/paths.h"

namespace {

struct FolderCase {
    const char* native;
    const char* folder;   // as the platform reports it
    const char* appPath;  // with exactly one separator at its end
};

class AppFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AppFolder, KeepsExactlyOneTrailingSeparator) {
    const auto& c = GetParam();
    const QString folder = tk::appFolderFromNative(QString::fromUtf8(c.native));
    EXPECT_EQ(folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(tk::withTrailingSeparator(folder), QString::fromUtf8(c.appPath));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AppFolder,
    ::testing::Values(FolderCase{"/", "\\", "\\"},
                      FolderCase{"/opt/skyjump", "\\opt\\skyjump", "\\opt\\skyjump\\"},
                      FolderCase{"/opt/skyjump/", "\\opt\\skyjump", "\\opt\\skyjump\\"},
                      FolderCase{"/home/교실/새 폴더", "\\home\\교실\\새 폴더",
                                 "\\home\\교실\\새 폴더\\"}));

TEST(NativePath, CollapsesSeparatorRunsSoRootNamesStayValid) {
    // The effects are named folder + "\box.wav"; at the root that doubles the separator.
    EXPECT_EQ(tk::nativePathFromProgram("\\\\box.wav"), "/box.wav");
    EXPECT_EQ(tk::nativePathFromProgram("\\opt\\skyjump\\\\jump.wav"), "/opt/skyjump/jump.wav");
    EXPECT_EQ(tk::nativePathFromProgram("\\a b\\c.mp3"), "/a b/c.mp3");
}

}  // namespace
