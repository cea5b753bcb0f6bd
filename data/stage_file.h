#pragma once
// The stage file "FF.wpx" and the in-memory stage table: reading at start-up,
// splitting and joining stage lines, and the editor's save.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/runtime.h"

namespace stagefile {

// The stage file's name inside the application folder.
inline constexpr char16_t kStageFileName[] = u"FF.wpx";

// Entries in the table; entries 0..9 are the stages, entry 10 only takes an eleventh line.
inline constexpr int kEntryCount = 11;
// Entries written by a save (0..9) and the number of hint words in a stage.
inline constexpr int kStageCount = 10;
inline constexpr int kWordCount = 8;

// The stage table: 11 entries, each held as the file's own bytes so that a
// line no save touched is written back unchanged, even when it is not valid CP949.
class StageTable {
  public:
    static constexpr int size() { return kEntryCount; }
    // The entry's bytes; throws tk::RuntimeError for an index outside 0..10.
    const QByteArray& raw(int index) const { return entries_[index]; }
    void setRaw(int index, QByteArray bytes) { entries_[index] = std::move(bytes); }
    // The entry decoded from CP949; invalid bytes show as U+FFFD.
    QString text(int index) const;
    // Stores text encoded to CP949; false (entry unchanged) if a character has no code.
    [[nodiscard]] bool setText(int index, const QString& text);

  private:
    tk::Table<QByteArray, kEntryCount> entries_;
};

// Reads stage lines from an open device into the table, as Load_Data does: a
// line ends at CR (a LF right after it belongs to that end), a lone LF stays in
// the text, line n goes to entry n-1. The device is read in fixed-size chunks;
// reading stops once the eleventh line has ended, since no later line is kept.
// A read error ends the reading; entries already filled keep their new value.
void readStageLines(QIODevice& device, StageTable& table);

// Load_Data: reads the stage file at nativePath. Anything but a regular file
// (missing, a folder, a FIFO, a device) or a file that cannot be opened changes nothing.
void loadStageFile(const QString& nativePath, StageTable& table);

// Cuts a line at every ";": no limit, no trimming; an empty line gives no pieces.
QStringList splitStageLine(const QString& line);

// Field f of a split line, or no value when the line has no such field.
std::optional<QString> stageField(const QStringList& pieces, int field);

// The saved form of a stage: the answer as typed + ";", then each word with
// its leading and trailing U+0020 spaces removed (other whitespace kept) + ";".
QString joinStageLine(const QString& answer, const std::array<QString, kWordCount>& words);

// The file's bytes as a save writes them: entries 0..9, each followed by CR LF.
QByteArray stageFileBytes(const StageTable& table);

// A write that failed; what() is the reason in UTF-8, for the user.
class WriteError : public std::runtime_error {
  public:
    explicit WriteError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromUtf8(what()); }
};

// Writes bytes as the whole new content of the file at a native path, or throws WriteError.
using FileWriter = std::function<void(const QString& nativePath, const QByteArray& bytes)>;

// The real writer: refuses a file with no write permission bit at all (the
// user made it read-only), otherwise replaces the file atomically through a
// temporary file in the same folder, so a failed save leaves the old file whole.
void writeFileAtomically(const QString& nativePath, const QByteArray& bytes);

// The outcome of a save, with a message for the user when it failed.
struct SaveResult {
    bool ok = false;
    QString message;  // empty on success
};

// The editor's save: stores line in entry editIndex (0..9) and rewrites the
// file from entries 0..9. A line CP949 cannot hold is refused with nothing
// changed. The table keeps the new line even when the write fails.
// Throws tk::RuntimeError for an editIndex outside 0..9.
SaveResult saveStage(StageTable& table, int editIndex, const QString& line,
                     const QString& nativePath, const FileWriter& write = writeFileAtomically);

}  // namespace stagefile
