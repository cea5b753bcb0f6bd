/*
 * Shows Qt's file dialogs for opening and saving. Toolkit filters become Qt's filter string, and
 * the dialog gets the owner form's window as parent only while that form is loaded. Each returns
 * no path when the user cancels or picks nothing, and otherwise the path built from the UTF-16
 * file name.
 */
#include "toolkit/file_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "toolkit/form.h"
#include "toolkit/qt/native.h"

namespace tk {

namespace {

// Qt's filter text: "name (*.a *.b);;name (*.c)".
QString filterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const Text& pattern : filter.patterns) patterns << qt::toQString(pattern);
        // Example: name "Tables" with "*.csv" and "*.tsv" gives "Tables (*.csv *.tsv)". An empty
        // filter list gives an empty string.
        parts << qt::toQString(filter.name) + " (" + patterns.join(' ') + ")";
    }
    return parts.join(";;");
}

// A form that is not loaded has no native widget; a null parent makes the dialog top-level.
QWidget* parentOf(Form& owner) { return owner.isLoaded() ? qt::nativeWidget(owner) : nullptr; }

std::optional<std::filesystem::path> chosen(const QString& file) {
    if (file.isEmpty()) return std::nullopt;
    // Going through UTF-16 keeps names with non-ASCII characters intact.
    return std::filesystem::path(file.toStdU16String());
}

}  // namespace

std::optional<std::filesystem::path> chooseFileToOpen(Form& owner, const Text& title,
                                                      const std::vector<FileFilter>& filters) {
    return chosen(QFileDialog::getOpenFileName(parentOf(owner), qt::toQString(title), QString(),
                                               filterText(filters)));
}

std::optional<std::filesystem::path> chooseFileToSave(Form& owner, const Text& title,
                                                      const std::filesystem::path& suggested,
                                                      const std::vector<FileFilter>& filters) {
    QFileDialog dialog(parentOf(owner), qt::toQString(title),
                       QString::fromStdU16String(suggested.u16string()), filterText(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The default suffix comes only from the first pattern of the first filter.
    if (!filters.empty() && !filters.front().patterns.empty()) {
        // "*.csv" gives "csv".
        dialog.setDefaultSuffix(qt::toQString(filters.front().patterns.front()).section('.', -1));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

}  // namespace tk
