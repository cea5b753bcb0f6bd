#pragma once
// The game's texts name files with "\" as the folder separator; these turn
// such names into this system's names and back.

#include <QString>

namespace tk {

// "/a/b c/d" -> "\a\b c\d"; the root folder "/" -> "\".
QString programPathFromNative(const QString& nativePath);

// "\a\\b\c.wav" -> "/a/b/c.wav": every run of "\" becomes one "/".
QString nativePathFromProgram(const QString& programPath);

// The application folder as the game sees it: "\" separators, no trailing
// separator except at the root folder, where it is "\" alone.
QString appFolderFromNative(const QString& nativeDir);

// The folder text with exactly one "\" at its end.
QString withTrailingSeparator(const QString& programFolder);

}  // namespace tk
