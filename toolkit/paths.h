#pragma once
// The game's texts name files with "\" as the folder separator; these turn
// such names into this system's names and back.

#include <filesystem>
#include <string>
#include <string_view>

namespace tk {

// "/a/b c/d" -> "\a\b c\d"; the root folder "/" -> "\".
std::u16string programPathFromNative(const std::filesystem::path& nativePath);

// "\a\\b\c.wav" -> "/a/b/c.wav": every run of "\" becomes one "/". Where the
// system's own separator is "\", the name is taken as it is.
std::filesystem::path nativePathFromProgram(std::u16string_view programPath);

// The application folder as the game sees it: "\" separators, no trailing
// separator except at a root folder, where it stays: "\" alone here.
std::u16string appFolderFromNative(const std::filesystem::path& nativeDir);

// The folder text with exactly one "\" at its end.
std::u16string withTrailingSeparator(std::u16string_view programFolder);

}  // namespace tk
