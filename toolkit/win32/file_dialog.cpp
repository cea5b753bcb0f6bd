/*
 * Runs the system's common open or save dialog for a form and returns the chosen path, or none
 * when the user cancels or the dialog fails. The filter list is flattened into NUL-separated text,
 * and the suggested path is split into a starting name and a starting folder. When saving, the
 * first pattern's extension becomes the default one.
 */
#include "toolkit/file_dialog.h"

#include <string>

#include "toolkit/form.h"
#include "toolkit/win32/gui.h"
// After windows.h, which it needs.
#include <commdlg.h>

namespace tk {

namespace {

// Long enough for any path the shell hands out.
constexpr DWORD kPathChars = 32768;

// The dialog's filter: name, NUL, patterns joined by ";", NUL, ..., and a last NUL.
std::wstring filterText(const std::vector<FileFilter>& filters) {
    std::wstring text;
    for (const FileFilter& filter : filters) {
        text += win32::wide(filter.name);
        text += L'\0';
        for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
            if (i > 0) text += L';';
            text += win32::wide(filter.patterns[i]);
        }
        text += L'\0';
    }
    // The extra NUL ends the list: one filter named Images with *.png and *.bmp gives Images, NUL,
    // *.png;*.bmp, NUL, NUL.
    text += L'\0';
    return text;
}

std::optional<std::filesystem::path> runDialog(Form& owner, const Text& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::filesystem::path& suggested, bool save) {
    std::wstring file(kPathChars, L'\0');
    const std::wstring name = suggested.filename().wstring();
    // The same buffer holds the starting name and receives the chosen path; the name is cut short
    // to leave at least one NUL after it.
    name.copy(file.data(), std::min<std::size_t>(name.size(), kPathChars - 1));
    const std::wstring folder = suggested.parent_path().wstring();
    const std::wstring filter = filterText(filters);
    const std::wstring caption = win32::wide(title);
    std::wstring extension;
    if (!filters.empty() && !filters.front().patterns.empty()) {
        const std::wstring pattern = win32::wide(filters.front().patterns.front());
        // npos plus one is zero, so a pattern with no dot is taken whole: *.png gives png, and *
        // gives *.
        extension = pattern.substr(pattern.find_last_of(L'.') + 1);
    }

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    // A form that is not loaded has no window to own the dialog, so the dialog gets no owner.
    dialog.hwndOwner = owner.isLoaded() ? static_cast<HWND>(owner.native()) : nullptr;
    dialog.lpstrFilter = filter.c_str();
    // The index counts from one, so 1 selects the first filter.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = kPathChars;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = caption.c_str();
    // OFN_NOCHANGEDIR keeps the process's working folder unchanged after the dialog.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (save) {
        dialog.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    } else {
        dialog.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    }
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    // c_str ends the path at the first NUL, dropping the buffer's unused room.
    return std::filesystem::path(file.c_str());
}

}  // namespace

std::optional<std::filesystem::path> chooseFileToOpen(Form& owner, const Text& title,
                                                      const std::vector<FileFilter>& filters) {
    return runDialog(owner, title, filters, {}, false);
}

std::optional<std::filesystem::path> chooseFileToSave(Form& owner, const Text& title,
                                                      const std::filesystem::path& suggested,
                                                      const std::vector<FileFilter>& filters) {
    return runDialog(owner, title, filters, suggested, true);
}

}  // namespace tk
