// Whether the program runs without any of its files beside it: only a folder
// holding none of them stops the game with a message.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../data/temp_folder.h"
#include "app/game_files.h"
#include "toolkit/paths.h"

namespace {

using Names = std::set<std::filesystem::path>;

// A lookup that finds exactly the given names in the folder.
app::FileLookup folderHolding(const std::filesystem::path& folder, const Names& names) {
    return [folder, names](const std::filesystem::path& file) {
        return file.parent_path() == folder && names.count(file.filename()) > 0;
    };
}

TEST(GameFiles, OnlyAFolderWithoutAnyOfTheGamesFilesCountsAsMissingThem) {
    const std::filesystem::path folder = "/games/skyjump";
    const tk::Text appFolder = tk::appFolderFromNative(folder);
    struct Case {
        const char* name;
        Names present;
        bool missing;
    };
    const Case cases[] = {
        {"nothing beside the program", {}, true},
        {"other files only", {"skyjump.exe", "readme.txt", "ff.wpx.bak"}, true},
        {"every file",
         {"FF.wpx", "h2gtre.ttf", "HMFMPYUN.TTF", "box.wav", "applous.WAV", "jump.wav", "next.wav",
          "oop.wav", "bg.mp3"},
         false},
        {"the stage file alone", {"FF.wpx"}, false},
        {"the fonts alone", {"h2gtre.ttf", "HMFMPYUN.TTF"}, false},
        {"one effect alone", {"oop.wav"}, false},
        {"the tune alone", {"bg.mp3"}, false},
        {"all but the stage file",
         {"h2gtre.ttf", "HMFMPYUN.TTF", "box.wav", "applous.WAV", "jump.wav", "next.wav", "oop.wav",
          "bg.mp3"},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::allGameFilesMissing(appFolder, folderHolding(folder, c.present)), c.missing)
            << c.name;
    }
    // Each file alone is enough to run the game as usual.
    for (std::u16string_view name : app::kGameFiles) {
        const Names one{std::filesystem::path(std::u16string(name))};
        EXPECT_FALSE(app::allGameFilesMissing(appFolder, folderHolding(folder, one)))
            << std::filesystem::path(std::u16string(name)).string();
    }
}

TEST(GameFiles, TheRealLookupReadsTheFolder) {
    const stagefile_test::TempFolder folder;
    const tk::Text appFolder = tk::appFolderFromNative(folder.path());
    EXPECT_TRUE(app::allGameFilesMissing(appFolder));
    // A folder with a file's name is no file.
    std::filesystem::create_directory(folder / "FF.wpx");
    EXPECT_TRUE(app::allGameFilesMissing(appFolder));
    std::ofstream(folder / "next.wav") << "RIFF";
    EXPECT_FALSE(app::allGameFilesMissing(appFolder));
}

}  // namespace
