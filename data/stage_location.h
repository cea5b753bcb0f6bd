#pragma once
// Where the stage file lives. One rule for every platform:
//   - a file named on the command line is played and edited instead;
//   - in an application folder the user can write (a portable copy of the
//     game), "FF.wpx" beside the program;
//   - otherwise (an installed game, e.g. under /usr/lib/skyjump) the user's
//     own copy in the per-user data folder, made from the shipped "FF.wpx" of
//     the application folder at the first start and never overwritten.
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

// What the choice asks of the system. The defaults are the real system; tests
// put fakes in.
struct StageLocationSystem {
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
// Otherwise, when appFolder takes new files: appFolder / "FF.wpx".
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
