#pragma once
// Lessons kept in a spreadsheet: one row a stage, the answer and then the eight
// hint words. Reading what Excel, 한셀 or Google Sheets write (CSV or
// tab-separated text, UTF-8, UTF-16 or code page 949), turning it into a stage
// file, and writing a lesson back as a CSV file that Excel opens with its
// Korean intact.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/stage_file.h"
#include "toolkit/files.h"

namespace stagefile {

// Cells in a row: the answer, then the hint words.
inline constexpr int kSheetColumns = 1 + kWordCount;
// Larger files are no lesson; refusing them keeps a wrong pick from filling memory.
inline constexpr std::size_t kMaxSheetBytes = 1024 * 1024;

using SheetRows = std::vector<std::vector<std::u16string>>;

// Rows of delimited text (RFC 4180): cells between delimiters, a quoted cell
// may hold delimiters and line breaks and writes a quote as "". A record ends
// at CR LF, LF or CR outside quotes; a line end after the last record adds no row.
SheetRows splitDelimited(std::u16string_view text, char16_t delimiter);

// The text of a spreadsheet file: UTF-16 when it starts with its byte-order
// mark, UTF-8 (a BOM dropped) when the bytes are valid UTF-8, code page 949
// otherwise (bytes that are not valid there become U+FFFD).
std::u16string decodeSheetText(std::string_view bytes);

// A lesson read from a spreadsheet.
struct SheetLesson {
    std::array<StageWords, kStageCount> stages;  // rows that are missing are empty stages
    std::vector<std::u16string> notes;           // what was left out, in Korean
};

struct SheetReading {
    std::optional<SheetLesson> lesson;  // no value when the file has an error
    std::u16string error;               // names the first bad row and column
};

// Reads a lesson from a spreadsheet file's bytes. Tab-separated when the first
// line holds a tab, comma-separated otherwise. A first row whose first cell is
// "정답" names the columns and is skipped. Rows past the tenth and cells past
// the ninth column are left out and noted; empty rows at the end are no rows.
SheetReading readLessonSheet(std::string_view bytes);

// The stage file of a lesson, as a save writes one.
std::string lessonFileBytes(const SheetLesson& lesson);

// The stage table's ten stages as a CSV file: UTF-8 with a BOM, a row naming
// the columns, then a row a stage, CR LF line ends, quotes where a cell needs them.
std::string lessonSheetBytes(const StageTable& table);

// Pasted text, as a spreadsheet's rows put it on the clipboard: the first
// row's cells, and how many rows came after it.
struct PastedCells {
    std::vector<std::u16string> cells;
    int laterRows = 0;
};
PastedCells pastedCells(std::u16string_view text);

// What opening a spreadsheet as a lesson asks of the system; tests put fakes in.
struct LessonImportSystem {
    std::function<std::optional<std::string>(const std::filesystem::path&)> readFile;
    std::function<bool(const std::filesystem::path&)> exists;
    std::function<tk::FileStatus(const std::filesystem::path&, std::string_view)> writeNew =
        tk::replaceFile;
    std::function<std::filesystem::path()> userDataFolder;
    LessonImportSystem();
};

struct LessonImport {
    std::optional<std::filesystem::path> stageFile;  // the lesson to play; none on an error
    std::vector<std::u16string> messages;            // what the teacher should be told
};

// Whether a file is opened as a spreadsheet: .csv, .tsv or .txt, in any case.
bool isLessonSheet(const std::filesystem::path& file);
// Whether a file opens as a lesson: a stage file (.wpx) or a spreadsheet.
// Anything else could be overwritten by the editor's next save, so it is refused.
bool isLessonFile(const std::filesystem::path& file);

// Makes a stage file from a spreadsheet: beside it with the same name and
// ".wpx" (봄.csv gives 봄.wpx), or the next free name ("봄 (2).wpx") when that
// is taken; where that folder cannot be written, in the user's data folder.
// A name other than the plain one is told in the messages.
LessonImport importLessonSheet(const std::filesystem::path& sheet,
                               const LessonImportSystem& system = {});

}  // namespace stagefile
