#pragma once
// The system's own dialogs for choosing a file to open or a name to save to.

#include <filesystem>
#include <optional>
#include <vector>

#include "toolkit/types.h"

namespace tk {

class Form;

// A kind of file the dialog offers: its name and patterns such as "*.csv".
struct FileFilter {
    Text name;
    std::vector<Text> patterns;
};

// Asks for an existing file, over owner; none when the user cancels.
std::optional<std::filesystem::path> chooseFileToOpen(Form& owner, const Text& title,
                                                      const std::vector<FileFilter>& filters);

// Asks for a name to save to, over owner, starting from suggested (folder and
// name); the first filter's first pattern gives a name typed without an
// extension its extension. None when the user cancels.
std::optional<std::filesystem::path> chooseFileToSave(Form& owner, const Text& title,
                                                      const std::filesystem::path& suggested,
                                                      const std::vector<FileFilter>& filters);

}  // namespace tk
