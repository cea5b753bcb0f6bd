/*
 * Reads a spreadsheet file's bytes and turns them into a lesson, and writes a lesson back out as a
 * spreadsheet. decodeSheetText picks UTF-16, UTF-8 or code page 949, and splitDelimited cuts the
 * text into rows. readLessonSheet maps the rows onto the stages' answer and word cells, and
 * refuses any cell the stage file cannot store. importLessonSheet chains these steps, does all
 * file work through the LessonImportSystem functions, and writes lessonFileBytes at the first free
 * numbered name. lessonSheetBytes reverses the mapping and writes a header row that
 * readLessonSheet recognises and skips.
 */
#include "data/lesson_sheet.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "data/cp949.h"
#include "data/stage_location.h"
#include "toolkit/text.h"
#include "toolkit/user_folders.h"

namespace stagefile {

namespace {

namespace fs = std::filesystem;

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';
constexpr char16_t kTab = u'\t';
constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
// Checked before any other test in decodeSheetText; lessonSheetBytes puts the UTF-8 mark first, so
// its own files come back as UTF-8 with the mark dropped.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// Equal to the first header cell lessonSheetBytes writes, so an exported sheet re-imports without
// its header becoming a stage.
constexpr std::u16string_view kHeaderFirstCell = u"정답";
constexpr std::u16string_view kCsvLineEnd = u"\r\n";
constexpr std::u16string_view kLessonExtension = u".wpx";
// "봄 (2).wpx" up to "봄 (99).wpx": past that something is wrong with the folder.
constexpr int kLastFreeNameNumber = 99;

// Only U+0020 is trimmed, not tabs; a cell of nothing but spaces gives an empty string. It is used
// only for the header test, so stored cells keep their spaces.
std::u16string trimmed(std::u16string_view text) {
    const std::size_t begin = text.find_first_not_of(u' ');
    if (begin == std::u16string_view::npos) return {};
    return std::u16string(text.substr(begin, text.find_last_not_of(u' ') - begin + 1));
}

// A blank line gives the one-cell row [""], and ",,," gives four empty cells; both count as empty
// here.
bool isEmptyRow(const std::vector<std::u16string>& row) {
    return std::all_of(row.begin(), row.end(), [](const auto& cell) { return cell.empty(); });
}

// A file name's extension in lower case: Windows names ".CSV" as often as ".csv".
std::u16string lowerExtension(const fs::path& file) {
    std::u16string extension = file.extension().u16string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    });
    return extension;
}

std::u16string decimal(long long number) { return tk::fromUtf8(std::to_string(number)); }

// A spreadsheet's name for a column: A, B, ... Z, AA, ...
std::u16string columnLetters(int column) {
    // Bijective base 26, taken from the last letter to the first. Column 27 gives n = 28, so 27 %
    // 26 = 1 gives "B"; then n = 1 gives "A", for "AB". Column 25 gives "Z" and column 26 gives
    // "AA".
    std::u16string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), char16_t(u'A' + (n - 1) % 26));
    }
    return letters;
}

// A trailing odd byte is dropped. Code units are copied as they come, so unpaired surrogates pass
// through unchecked.
std::u16string decodeUtf16(std::string_view bytes, bool littleEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(littleEndian ? char16_t(first | second << 8)
                                    : char16_t(first << 8 | second));
    }
    return text;
}

// Quotes a cell only when it holds a comma, a quote, CR or LF, and doubles any quote inside it.
// For example, a"b becomes "a""b", while a cell with only spaces or tabs stays bare.
std::u16string csvCell(std::u16string_view cell) {
    if (cell.find_first_of(u",\"\r\n") == std::u16string_view::npos) return std::u16string(cell);
    std::u16string quoted(1, kQuote);
    for (const char16_t c : cell) {
        if (c == kQuote) quoted += kQuote;
        quoted += c;
    }
    quoted += kQuote;
    return quoted;
}

// Each failure gives no value: not a regular file, a size that cannot be read or is over
// kMaxSheetBytes, a failed open, or a stream gone bad. The size test comes before anything is
// read.
std::optional<std::string> readWholeFile(const fs::path& file) {
    std::error_code error;
    // Not a FIFO or a device: opening one could block or never end.
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error || size > kMaxSheetBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Number 1 gives the plain name stem.wpx; number 3 gives "stem (3).wpx".
fs::path numberedName(const fs::path& folder, const fs::path& stem, int number) {
    std::u16string name = stem.u16string();
    if (number > 1) name += u" (" + decimal(number) + u")";
    return folder / fs::path(name + std::u16string(kLessonExtension));
}

// The first free name for the lesson in folder, written; or no value when none could be.
std::optional<fs::path> writeAtFreeName(const fs::path& folder, const fs::path& stem,
                                        const std::string& bytes,
                                        const LessonImportSystem& system) {
    // Names that exist are skipped. The first failed write ends the search at once instead of
    // trying the next number, so the caller can fall back to another folder.
    for (int number = 1; number <= kLastFreeNameNumber; ++number) {
        const fs::path candidate = numberedName(folder, stem, number);
        if (system.exists(candidate)) continue;
        if (!system.writeNew(candidate, bytes).ok()) return std::nullopt;
        return candidate;
    }
    return std::nullopt;
}

}  // namespace

// A quote opens quoted mode only at the start of a cell; anywhere else it is an ordinary
// character. Text after a closing quote joins the same cell, so "ab"c gives abc. For example,
// "a,b",c gives the cells a,b and c. Empty text gives no rows.
SheetRows splitDelimited(std::u16string_view text, char16_t delimiter) {
    SheetRows rows;
    std::vector<std::u16string> row;
    std::u16string cell;
    bool quoted = false;      // inside a quoted cell
    bool rowStarted = false;  // something of the current record has been read
    auto endCell = [&] {
        row.push_back(std::move(cell));
        cell.clear();
    };
    auto endRow = [&] {
        endCell();
        rows.push_back(std::move(row));
        row.clear();
        rowStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (quoted) {
            if (c != kQuote) {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == kQuote) {
                cell += kQuote;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        rowStarted = true;
        if (c == kQuote && cell.empty()) {
            quoted = true;
        } else if (c == delimiter) {
            endCell();
        } else if (c == kCr || c == kLf) {
            if (c == kCr && i + 1 < text.size() && text[i + 1] == kLf) ++i;
            endRow();
        } else {
            cell += c;
        }
    }
    // A final line end has already ended its row and cleared rowStarted, so "a\n" gives one row,
    // not two. An unclosed quote keeps everything up to the end as its cell.
    if (rowStarted || quoted) endRow();
    return rows;
}

std::u16string decodeSheetText(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom)) return decodeUtf16(bytes.substr(kUtf16LeBom.size()), true);
    if (bytes.starts_with(kUtf16BeBom)) return decodeUtf16(bytes.substr(kUtf16BeBom.size()), false);
    if (bytes.starts_with(kUtf8Bom)) return tk::fromUtf8(bytes.substr(kUtf8Bom.size()));
    // Valid UTF-8, and only that, comes back unchanged from a round trip.
    std::u16string utf8 = tk::fromUtf8(bytes);
    if (tk::toUtf8(utf8) == bytes) return utf8;
    return decodeCp949(bytes);
}

SheetReading readLessonSheet(std::string_view bytes) {
    if (bytes.size() > kMaxSheetBytes) return {std::nullopt, u"파일이 너무 큽니다"};
    const std::u16string text = decodeSheetText(bytes);
    const std::u16string_view firstLine =
        std::u16string_view(text).substr(0, text.find_first_of(u"\r\n"));
    // The delimiter is a tab if the first line holds any tab, even inside a quoted cell, and a
    // comma otherwise.
    const char16_t delimiter = firstLine.find(kTab) != std::u16string_view::npos ? kTab : kComma;
    SheetRows rows = splitDelimited(text, delimiter);
    while (!rows.empty() && isEmptyRow(rows.back())) rows.pop_back();

    // The spreadsheet's own row numbers, counted from 1, name rows in messages.
    int firstRow = 0;
    // Only the first cell is tested, after trimming spaces. With a header, stage 0 is read from
    // rows[1], and its messages name spreadsheet row 2.
    if (!rows.empty() && !rows.front().empty() &&
        trimmed(rows.front().front()) == kHeaderFirstCell) {
        firstRow = 1;
    }
    SheetLesson lesson;
    int leftOutCells = 0;
    const int rowCount = int(rows.size()) - firstRow;
    // Stage s reads row firstRow + s. Short rows leave their later words empty; rows past
    // kStageCount are only counted, below.
    for (int stage = 0; stage < std::min(rowCount, kStageCount); ++stage) {
        const int rowIndex = firstRow + stage;
        const std::vector<std::u16string>& row = rows[std::size_t(rowIndex)];
        for (int column = 0; column < int(row.size()); ++column) {
            const std::u16string& cell = row[std::size_t(column)];
            // Only non-empty extra cells are counted, so trailing commas on a row raise no note.
            if (column >= kSheetColumns) {
                if (!cell.empty()) ++leftOutCells;
                continue;
            }
            // The first cell holding a separator, a line break or a character code page 949 lacks
            // ends the whole read with no lesson. For example, stage 0 column 2 under a header is
            // named "2행 C열".
            if (auto characters = unstorableCharacters(cell)) {
                return {std::nullopt, decimal(rowIndex + 1) + u"행 " + columnLetters(column) +
                                          u"열에 쓸 수 없는 글자가 있습니다: " + *characters};
            }
            // Column 0 is the answer and column k is words[k - 1]; kSheetColumns = 1 + kWordCount
            // keeps k within the array.
            StageWords& words = lesson.stages[std::size_t(stage)];
            (column == 0 ? words.answer : words.words[std::size_t(column - 1)]) = cell;
        }
    }
    // rowCount counts rows after the header, so with a header and kStageCount + 2 more rows, 2
    // rows are reported.
    if (rowCount > kStageCount) {
        lesson.notes.push_back(u"열 번째 문제 뒤의 " + decimal(rowCount - kStageCount) +
                               u"줄은 넣지 않았습니다");
    }
    if (leftOutCells > 0) {
        lesson.notes.push_back(u"I열 뒤의 칸 " + decimal(leftOutCells) + u"개는 넣지 않았습니다");
    }
    return {std::move(lesson), {}};
}

std::string lessonFileBytes(const SheetLesson& lesson) {
    StageTable table;
    for (int i = 0; i < kStageCount; ++i) {
        const StageWords& stage = lesson.stages[std::size_t(i)];
        // Every cell was checked on reading, so the code page holds it.
        (void)table.setText(i, joinStageLine(stage.answer, stage.words));
    }
    return stageFileBytes(table);
}

// Each stage line is split on ';' and written as exactly kSheetColumns cells. Missing fields still
// get their comma, so each row has the same width. The extra empty piece that joinStageLine's
// trailing ';' leaves lies past the last column and is never written.
std::string lessonSheetBytes(const StageTable& table) {
    std::u16string text = u"정답";
    for (int i = 1; i <= kWordCount; ++i) text += u",단어" + decimal(i);
    text += kCsvLineEnd;
    for (int stage = 0; stage < kStageCount; ++stage) {
        const std::vector<std::u16string> pieces = splitStageLine(table.text(stage));
        for (int field = 0; field < kSheetColumns; ++field) {
            if (field > 0) text += kComma;
            if (auto value = stageField(pieces, field)) text += csvCell(*value);
        }
        text += kCsvLineEnd;
    }
    return std::string(kUtf8Bom) + tk::toUtf8(text);
}

// Trailing empty rows are dropped first. For example, "a\tb\nc\n" gives the cells {a, b} with
// laterRows 1, and empty text gives no cells and 0.
PastedCells pastedCells(std::u16string_view text) {
    SheetRows rows = splitDelimited(text, kTab);
    while (!rows.empty() && isEmptyRow(rows.back())) rows.pop_back();
    if (rows.empty()) return {};
    return {std::move(rows.front()), int(rows.size()) - 1};
}

LessonImportSystem::LessonImportSystem()
    : readFile(readWholeFile),
      exists([](const fs::path& path) {
          std::error_code error;
          // Only not_found counts as free. A dangling link, a folder, or a status lost to an error
          // all count as taken, so writeAtFreeName skips that name.
          return fs::symlink_status(path, error).type() != fs::file_type::not_found;
      }),
      userDataFolder([] { return tk::userDataFolder(kUserFolderProgramName); }) {}

bool isLessonSheet(const fs::path& file) {
    const std::u16string extension = lowerExtension(file);
    // The comparison is case-insensitive through lowerExtension, so "Lesson.TXT" counts too.
    return extension == u".csv" || extension == u".tsv" || extension == u".txt";
}

bool isLessonFile(const fs::path& file) {
    return lowerExtension(file) == kLessonExtension || isLessonSheet(file);
}

// The steps run in order: read, parse, convert, then write beside the sheet and, failing that, in
// the user data folder. Any read or parse failure returns with one message naming the file and no
// stageFile. Notes from reading come after the messages about where the file went.
LessonImport importLessonSheet(const fs::path& sheet, const LessonImportSystem& system) {
    LessonImport result;
    const std::u16string shownName = sheet.filename().u16string();
    const std::optional<std::string> bytes = system.readFile(sheet);
    if (!bytes) {
        result.messages.push_back(shownName + u": 파일을 읽을 수 없습니다");
        return result;
    }
    SheetReading reading = readLessonSheet(*bytes);
    if (!reading.lesson) {
        result.messages.push_back(shownName + u": " + reading.error);
        return result;
    }
    const std::string lessonBytes = lessonFileBytes(*reading.lesson);
    const fs::path stem = sheet.stem();
    const fs::path plain = numberedName(sheet.parent_path(), stem, 1);
    std::optional<fs::path> made = writeAtFreeName(sheet.parent_path(), stem, lessonBytes, system);
    // Only a numbered name in the sheet's own folder is told here. The fallback message below
    // gives the full path instead.
    if (made && *made != plain) {
        result.messages.push_back(
            u"같은 이름의 파일이 있어 수업 파일을 다음 이름으로 만들었습니다: " +
            made->filename().u16string());
    }
    if (!made) {
        const fs::path userFolder = system.userDataFolder();
        std::error_code error;
        // A failure to create the folder is not reported here; the write that follows then fails
        // and gives the message below.
        if (!userFolder.empty()) fs::create_directories(userFolder, error);
        if (!userFolder.empty()) made = writeAtFreeName(userFolder, stem, lessonBytes, system);
        if (!made) {
            result.messages.push_back(shownName + u": 수업 파일을 만들 수 없습니다");
            return result;
        }
        result.messages.push_back(
            u"스프레드시트가 있는 폴더에 쓸 수 없어 수업 파일을 다음 위치에 만들었습니다: " +
            made->u16string());
    }
    result.stageFile = *made;
    for (std::u16string& note : reading.lesson->notes) result.messages.push_back(std::move(note));
    return result;
}

}  // namespace stagefile
