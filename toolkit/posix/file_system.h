#pragma once
// The POSIX file operations that Linux and the web (emscripten's in-memory
// file system) share. Each platform adds its lock and the rest of files.h.

#include <filesystem>
#include <string>
#include <string_view>

#include "toolkit/files.h"

namespace tk::posixfs {

// The system's description of errno value err; each platform's C library words it its own way.
std::u16string systemText(int err);

// The file problem errno value err stands for.
FileError systemError(int err);

// The folder a file lies in; a bare name lies in the working folder.
std::filesystem::path folderOf(const std::filesystem::path& file);

// The name that file's links finally lead to, whether or not that exists. A
// name that cannot be looked at, or a loop of links, is returned as reached:
// the calls made with it then report why.
std::filesystem::path resolveLinks(const std::filesystem::path& file);

// A descriptor of file open for reading if it is a regular file, else -1.
int openRegular(const std::filesystem::path& file);

// replaceFile's whole contract on this machine's own file system.
FileStatus replaceAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tk::posixfs
