// Feeds arbitrary bytes to the spreadsheet lesson reader and checks what must
// hold for any input: a lesson it accepts can be stored in the stage file and
// comes back whole through the sheet the editor writes, and a refusal names a
// cell the input has.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/cp949.h"
#include "data/lesson_sheet.h"
#include "data/stage_file.h"

// The fuzzed library holds the data layer's own sources; the platform
// functions they call are built in here, so that they are instrumented too.
#include "toolkit/posix/codepage.cpp"
#include "toolkit/posix/file_system.cpp"
#include "toolkit/posix/files.cpp"
#include "toolkit/posix/user_folders.cpp"
#include "toolkit/text.cpp"

namespace {

using namespace stagefile;

void check(bool holds) {
    if (!holds) std::abort();
}

std::u16string withoutSpaces(std::u16string_view word) {
    const std::size_t begin = word.find_first_not_of(u' ');
    if (begin == std::u16string_view::npos) return {};
    return std::u16string(word.substr(begin, word.find_last_not_of(u' ') - begin + 1));
}

bool sameStages(const SheetLesson& a, const SheetLesson& b) {
    for (int i = 0; i < kStageCount; ++i) {
        const StageWords& x = a.stages[std::size_t(i)];
        const StageWords& y = b.stages[std::size_t(i)];
        if (x.answer != y.answer || x.words != y.words) return false;
    }
    return true;
}

// A stage file's field: no ";" or line break to split it. (That the code page
// holds it is checked once for the whole line: each conversion is costly.)
void checkField(const std::u16string& field) {
    check(field.find_first_of(u";\r\n") == std::u16string::npos);
}

void checkAccepted(const SheetLesson& lesson) {
    // At most one note for rows left out and one for columns left out.
    check(lesson.notes.size() <= 2);
    for (const StageWords& stage : lesson.stages) {
        checkField(stage.answer);
        for (const std::u16string& word : stage.words) checkField(word);
    }

    // The stage file holds every line, and each line gives the stage's fields
    // back through the file's own code page and split.
    const std::string file = lessonFileBytes(lesson);
    const StageLines lines =
        readStageLines([&file, at = std::size_t(0)](
                           char* buffer, std::size_t size) mutable -> tk::FileResult<std::size_t> {
            const std::size_t n = file.copy(buffer, size, at);
            at += n;
            return n;
        });
    check(lines.lines.size() == std::size_t(kStageCount));
    SheetLesson stored;
    StageTable table;
    for (int i = 0; i < kStageCount; ++i) {
        const StageWords& stage = lesson.stages[std::size_t(i)];
        const std::string& line = lines.lines[std::size_t(i)];
        const Cp949Encoding encoded = encodeCp949(joinStageLine(stage.answer, stage.words));
        check(encoded.ok() && encoded.bytes == line);
        const std::vector<std::u16string> pieces = splitStageLine(decodeCp949(line));
        // The fields and the empty piece after the last ";".
        check(pieces.size() == std::size_t(kSheetColumns) + 1 && pieces.back().empty());
        StageWords& words = stored.stages[std::size_t(i)];
        words.answer = pieces[0];
        check(words.answer == stage.answer);
        for (int w = 0; w < kWordCount; ++w) {
            words.words[std::size_t(w)] = pieces[std::size_t(w) + 1];
            check(words.words[std::size_t(w)] == withoutSpaces(stage.words[std::size_t(w)]));
        }
        table.setRaw(i, line);
    }

    // The sheet the editor writes of it reads back as the same lesson, with nothing left out.
    const SheetReading again = readLessonSheet(lessonSheetBytes(table));
    check(again.lesson.has_value() && again.error.empty());
    check(again.lesson->notes.empty());
    check(sameStages(*again.lesson, stored));
}

// "3행 B열에 ...": the row counted from 1 and the column's letters.
void checkRefused(std::string_view bytes, const std::u16string& error) {
    check(!error.empty());
    const std::u16string text = decodeSheetText(bytes);
    std::size_t at = 0;
    long row = 0;
    while (at < error.size() && error[at] >= u'0' && error[at] <= u'9' && row < 1000) {
        row = row * 10 + (error[at++] - u'0');
    }
    std::u16string_view rest = std::u16string_view(error).substr(at);
    check(rest.starts_with(u"행 "));
    rest.remove_prefix(2);
    // Columns past the ninth are left out, never refused: one letter, A to I.
    check(rest.size() >= 2 && rest[1] == u'열');
    check(rest[0] >= u'A' && rest[0] < u'A' + kSheetColumns);
    // A row of the input: a sheet has at most one more row than line ends,
    // and only ten stage rows after a header row are read.
    std::size_t lineEnds = 0;
    for (const char16_t c : text) lineEnds += c == u'\r' || c == u'\n';
    check(row >= 1 && std::size_t(row) <= lineEnds + 1 && row <= 1 + kStageCount);

    // Without ";" or quotes, no cell can hold anything but what the text
    // holds, and no line break: text the code page stores gives no refusal.
    check(text.find_first_of(u";\"") != std::u16string::npos || !encodeCp949(text).ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SheetReading reading = readLessonSheet(bytes);
    if (size > kMaxSheetBytes) {
        check(!reading.lesson.has_value() && !reading.error.empty());
    } else if (reading.lesson) {
        check(reading.error.empty());
        checkAccepted(*reading.lesson);
    } else {
        checkRefused(bytes, reading.error);
    }
    return 0;
}
