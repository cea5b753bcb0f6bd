#pragma once
// Folders of the user who runs the program, and whether a folder takes new
// files. Standard library only; each platform's backend implements them
// (posix/ for Linux, win32/ for Windows).

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace tk {

// Reads one environment variable: its value, or no value when it is not set.
using EnvironmentLookup =
    std::function<std::optional<std::filesystem::path::string_type>(std::string_view name)>;

// The real process environment.
std::optional<std::filesystem::path::string_type> systemEnvironment(std::string_view name);

// The folder where the program named programName keeps its files for this
// user. Not created here. Linux: $XDG_DATA_HOME/<programName in lower case>
// when XDG_DATA_HOME is an absolute path (a relative one is ignored, as the XDG
// base directory rules say), else $HOME/.local/share/<programName in lower
// case>. Windows: %APPDATA%\<programName>. Empty when the environment names
// no such folder (no usable HOME or APPDATA).
std::filesystem::path userDataFolder(std::u16string_view programName,
                                     const EnvironmentLookup& environment = systemEnvironment);

// Whether a new file can be made in folder right now. Probed for real by
// creating and removing a temporary file there, because permission bits alone
// mislead: root writes anywhere except on a read-only mount, and a folder on
// a read-only medium may still show write permission. False for a missing
// folder or anything that is not a folder.
bool isWritableFolder(const std::filesystem::path& folder);

}  // namespace tk
