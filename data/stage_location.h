#pragma once
// Where the stage file lives. One rule for every platform:
//   - a file named on the command line is played and edited instead;
//   - an installed game (its installer put the marker file "installed.txt"
//     beside the program: the Debian package, the Windows installer) keeps the
//     user's own copy in the per-user data folder, made from the shipped
//     "FF.wpx" of the application folder at the first start and never
//     overwritten, whoever may write the application folder;
//   - otherwise (a portable copy of the game, e.g. an unzipped folder),
//     "FF.wpx" beside the program when the folder takes new files, else the
//     per-user copy as above.
// The stage file is both read and saved at the name chosen here.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/user_folders.h"

namespace stagefile {

// The program's name for its per-user data folder: "skyjump" on Linux
// (lowered by the toolkit), "Skyjump" on Windows.
inline constexpr char16_t kUserFolderProgramName[] = u"Skyjump";

// The file an installer puts beside the program to say that the game is
// installed. Only its presence counts: a writability probe cannot tell an
// installation that root or a per-user installer may write from a portable copy.
inline constexpr char16_t kInstalledMarkerFile[] = u"installed.txt";

// Whether anything named kInstalledMarkerFile is in folder.
bool hasInstalledMarker(const std::filesystem::path& folder);

// What the choice asks of the system. The defaults are the real system; tests
// put fakes in.
struct StageLocationSystem {
    // Whether the program in a folder was installed (the marker file is looked for by default).
    std::function<bool(const std::filesystem::path& folder)> isInstalled = hasInstalledMarker;
    // Whether new files can be made in a folder (probed for real by default).
    std::function<bool(const std::filesystem::path& folder)> isWritableFolder =
        tk::isWritableFolder;
    // The per-user data folder of the game; empty when there is none.
    std::function<std::filesystem::path()> userDataFolder = [] {
        return tk::userDataFolder(kUserFolderProgramName);
    };
    // The folder a relative name on the command line is taken from; empty when unknown.
    std::function<std::filesystem::path()> currentFolder = [] {
        std::error_code error;
        return std::filesystem::current_path(error);
    };
};

// The stage file to read at start-up and to save to; called once, before reading.
//   appFolder: the folder that holds the executable, as a native path.
//   arguments: the command-line arguments after the program's name. When the
//     first one is not empty it names the stage file (a relative name is taken
//     from the current folder) and nothing else is looked at or created;
//     further arguments are ignored.
// Otherwise, when appFolder is not installed and takes new files: appFolder / "FF.wpx".
// Otherwise: userDataFolder / "FF.wpx". When nothing is at that name yet, the
// folder is created and appFolder / "FF.wpx" is copied there through a
// temporary file that only takes the final name once complete, so there is
// never a half file, and an existing file (the user's edits) is never
// replaced. Every failure on the way is passed over: the name is returned all
// the same, the missing file reads as empty and a later save writes there.
// With no per-user folder at all the answer is appFolder / "FF.wpx".
std::filesystem::path chooseStageFile(const std::filesystem::path& appFolder,
                                      const std::vector<std::u16string>& arguments,
                                      const StageLocationSystem& system = {});

}  // namespace stagefile
