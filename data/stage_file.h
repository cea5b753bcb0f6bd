#pragma once
// The stage file "FF.wpx" and the in-memory stage table: reading at start-up,
// splitting and joining stage lines, and the editor's save.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/files.h"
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
    const std::string& raw(int index) const { return entries_[index]; }
    void setRaw(int index, std::string bytes) { entries_[index] = std::move(bytes); }
    // The entry decoded from CP949; invalid bytes show as U+FFFD.
    std::u16string text(int index) const;
    // Stores text encoded to CP949; false (entry unchanged) if a character has no code.
    [[nodiscard]] bool setText(int index, std::u16string_view text);

  private:
    tk::Table<std::string, kEntryCount> entries_;
};

// Hands out the next bytes of a file: up to size bytes into buffer, how many
// (0 at the end), or the error that stopped the reading.
using ByteSource = std::function<tk::FileResult<std::size_t>(char* buffer, std::size_t size)>;

// Lines as Load_Data reads them.
struct StageLines {
    std::vector<std::string> lines;          // line n of the file at index n-1; at most 11
    std::optional<tk::FileError> readError;  // set when a read failed part way
};

// Reads stage lines: a line ends at CR (a LF right after it belongs to that
// end), a lone LF stays in the text, the last line needs no end. The source is
// read in fixed-size chunks, and reading stops once the eleventh line has
// ended, since no later line is kept. A read error ends the reading; the lines
// finished before it are kept, the unfinished one is not.
StageLines readStageLines(const ByteSource& source);

// Reads the stage file by the same rules. Anything but a regular file
// (missing, a folder, a FIFO, a device) or a file that cannot be opened reads
// as no lines, without waiting.
StageLines readStageFile(const std::filesystem::path& file);

// Load_Data: line n of the file into entry n-1. Entries without a line keep
// their value; a file that reads as no lines changes nothing.
void loadStageFile(const std::filesystem::path& file, StageTable& table);

// The field's name as the editor's user knows it: 정답 (field 0), or 단어 1 to 단어 8.
std::u16string fieldName(int field);

// Cuts a line at every ";": no limit, no trimming; an empty line gives no pieces.
std::vector<std::u16string> splitStageLine(std::u16string_view line);

// Field f of a split line, or no value when the line has no such field.
std::optional<std::u16string> stageField(const std::vector<std::u16string>& pieces, int field);

// The saved form of a stage: the answer as typed + ";", then each word with
// its leading and trailing U+0020 spaces removed (other whitespace kept) + ";".
std::u16string joinStageLine(const std::u16string& answer,
                             const std::array<std::u16string, kWordCount>& words);

// One stage as the editor holds it: the answer, then the eight hint words.
struct StageWords {
    std::u16string answer;
    std::array<std::u16string, kWordCount> words;
};

// The characters of a field that the stage file cannot store, as a Korean
// list: ";" and line breaks, which would split the line or the file, and
// characters code page 949 lacks. No value when it can store them all.
std::optional<std::u16string> unstorableCharacters(std::u16string_view field);

// Why a stage cannot be saved: the first field, in the file's order, with
// characters the file cannot store, named in Korean with them ("단어 3에 ...").
// No value when every field can be stored.
std::optional<std::u16string> unstorableField(const StageWords& stage);

// The file's bytes as a save writes them: entries 0..9, each followed by CR LF.
std::string stageFileBytes(const StageTable& table);

// The user's text for why a file could not be written.
std::u16string failureReason(const tk::FileError& error);
// What the editor says when a stage was not saved for that error.
std::u16string notSavedMessage(const tk::FileError& error);

// The outcome of a save, with a message for the user when it failed.
struct SaveResult {
    bool ok = false;
    std::u16string message;  // empty on success
};

// The file operations a save is made of; the real ones unless a test puts others in.
struct StageFileAccess {
    std::function<tk::FileResult<tk::FileLock>(const std::filesystem::path&)> lock = tk::lockFile;
    std::function<StageLines(const std::filesystem::path&)> read = readStageFile;
    std::function<tk::FileStatus(const std::filesystem::path&, std::string_view)> replace =
        tk::replaceFile;
};

// The editor's save of line into entry editIndex (0..9). A line CP949 cannot
// hold is refused with nothing changed. Otherwise the entry takes the line
// first, and keeps it even when the write fails. The file is then rewritten
// under a lock, from its lines as they are on disk at that moment with only
// that one replaced, so that an edit another copy of the game (or another
// program) made to another stage is kept; on success the table takes those
// lines too. Throws tk::RuntimeError for an editIndex outside 0..9.
SaveResult saveStage(StageTable& table, int editIndex, const std::u16string& line,
                     const std::filesystem::path& file, const StageFileAccess& access = {});

// The editor's save of its boxes: a stage with a field the file cannot store
// is refused with nothing changed; otherwise its joined line is saved as above.
SaveResult saveStage(StageTable& table, int editIndex, const StageWords& stage,
                     const std::filesystem::path& file, const StageFileAccess& access = {});

}  // namespace stagefile
