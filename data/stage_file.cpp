/*
 * Reads, edits and saves a stage file: lines of code page 949 bytes ending in CR LF, each line
 * being an answer and words joined by ';'. StageTable keeps the raw bytes of each entry, and text
 * and setText convert them to and from UTF-16. readStageLines splits a byte source into at most
 * kEntryCount lines. saveStage encodes one edited stage, then locks, rereads and replaces the file
 * so other stages on disk are kept. The unstorable functions build the Korean messages that name
 * each field and character a line cannot hold.
 */
#include "data/stage_file.h"

#include <cstring>
#include <memory>
#include <utility>

#include "data/cp949.h"

namespace stagefile {

namespace {

// Large enough to read fast, small enough that a huge file never sits in memory.
constexpr std::size_t kChunkSize = 64 * 1024;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kLineEnd = "\r\n";
constexpr char16_t kSeparator = u';';
constexpr char16_t kSpace = u' ';

constexpr std::u16string_view kUnstorablePrefix = u"저장할 수 없는 글자가 있습니다: ";
constexpr std::u16string_view kNotSavedPrefix = u"스테이지 파일을 저장하지 못했습니다: ";
constexpr std::u16string_view kUnstorableInfix = u"에 쓸 수 없는 글자가 있습니다: ";
constexpr std::u16string_view kSeparatorName = u"\";\"(세미콜론)";
constexpr std::u16string_view kLineBreakName = u"줄바꿈";

// Only U+0020 is trimmed. The result views into word, so it must be used before word changes;
// joinStageLine appends it at once.
std::u16string_view trimSpaces(std::u16string_view word) {
    const std::size_t begin = word.find_first_not_of(kSpace);
    if (begin == std::u16string_view::npos) return {};
    return word.substr(begin, word.find_last_not_of(kSpace) - begin + 1);
}

// The characters {x, y} become "x", "y", each in double quotes.
std::u16string quotedList(const std::vector<std::u16string>& characters) {
    std::u16string quoted;
    for (const std::u16string& c : characters) {
        if (!quoted.empty()) quoted += u", ";
        quoted += u'"' + c + u'"';
    }
    return quoted;
}

// Throws instead of returning a SaveResult. Both saveStage overloads call it before anything else,
// so a bad index leaves the table untouched.
void checkEditIndex(int editIndex) {
    if (editIndex < 0 || editIndex >= kStageCount) {
        throw tk::RuntimeError("Subscript out of range");
    }
}

}  // namespace

// Field k from 1 to 9 gives "단어 k"; the digit is made by adding field to '0'.
std::u16string fieldName(int field) {
    if (field == 0) return u"정답";
    return u"단어 " + std::u16string(1, char16_t(u'0' + field));
}

// Decodes leniently, so damaged bytes show as U+FFFD instead of hiding the line.
std::u16string StageTable::text(int index) const { return decodeCp949(raw(index)); }

bool StageTable::setText(int index, std::u16string_view text) {
    (void)raw(index);  // range check before any work
    Cp949Encoding encoded = encodeCp949(text);
    // When any character has no code, the entry is left unchanged.
    if (!encoded.ok()) return false;
    setRaw(index, std::move(encoded.bytes));
    return true;
}

// Only CR ends a line, and a LF straight after it is dropped, even when the chunk ends between the
// two. A lone LF stays in the line as a byte. Reading stops once kEntryCount lines are complete,
// and the rest of the source is never read.
StageLines readStageLines(const ByteSource& source) {
    StageLines result;
    // Not cleared first: only the bytes a read hands out are looked at.
    // (new without (), as make_unique_for_overwrite does: not every standard
    // library has that yet.)
    const std::unique_ptr<char[]> chunk(new char[kChunkSize]);
    std::string line;
    bool lineStarted = false;  // a byte of the current line has been read
    bool skipLf = false;       // the previous chunk ended in CR; a LF next belongs to it

    auto finishLine = [&] {
        line.shrink_to_fit();
        result.lines.push_back(std::move(line));
        line = std::string();
        lineStarted = false;
    };

    while (result.lines.size() < std::size_t(kEntryCount)) {
        tk::FileResult<std::size_t> got = source(chunk.get(), kChunkSize);
        if (!got.ok()) {
            // The unfinished line is not kept: it may be cut anywhere.
            result.readError = got.error();
            return result;
        }
        // A read of zero bytes means the source is done.
        if (got.value() == 0) break;
        const char* p = chunk.get();
        const char* const end = p + got.value();
        if (skipLf) {
            skipLf = false;
            // got.value() is above zero here, so *p is a byte that was read.
            if (*p == kLf) ++p;
        }
        while (p < end) {
            const auto* cr = static_cast<const char*>(std::memchr(p, kCr, std::size_t(end - p)));
            if (cr == nullptr) {
                line.append(p, std::size_t(end - p));
                lineStarted = true;
                break;
            }
            line.append(p, std::size_t(cr - p));
            finishLine();
            // Returning here leaves any bytes after the last wanted line unread.
            if (result.lines.size() == std::size_t(kEntryCount)) return result;
            p = cr + 1;
            if (p == end) {
                skipLf = true;
            } else if (*p == kLf) {
                ++p;
            }
        }
    }
    // The last line needs no line end.
    if (lineStarted && result.lines.size() < std::size_t(kEntryCount)) finishLine();
    return result;
}

// A file that cannot be opened gives no lines and no readError, the same as an empty file.
StageLines readStageFile(const std::filesystem::path& file) {
    tk::FileReader reader(file);
    if (!reader.isOpen()) return {};
    return readStageLines(
        [&reader](char* buffer, std::size_t size) { return reader.read(buffer, size); });
}

// Entries past the lines read keep what the table held. Lines read before a read error are still
// applied.
void loadStageFile(const std::filesystem::path& file, StageTable& table) {
    StageLines read = readStageFile(file);
    for (std::size_t i = 0; i < read.lines.size(); ++i) {
        table.setRaw(int(i), std::move(read.lines[i]));
    }
}

// Empty text gives no pieces; otherwise n separators give n + 1 pieces. For example, "a;b;" gives
// a, b and "".
std::vector<std::u16string> splitStageLine(std::u16string_view line) {
    std::vector<std::u16string> pieces;
    if (line.empty()) return pieces;
    for (std::size_t from = 0;;) {
        const std::size_t at = line.find(kSeparator, from);
        pieces.emplace_back(line.substr(from, at - from));
        if (at == std::u16string_view::npos) break;
        from = at + 1;
    }
    return pieces;
}

// An index past the pieces gives no value, so a short line reads as a missing field rather than an
// empty one.
std::optional<std::u16string> stageField(const std::vector<std::u16string>& pieces, int field) {
    if (field < 0 || std::size_t(field) >= pieces.size()) return std::nullopt;
    return pieces[std::size_t(field)];
}

// The answer is kept as typed and each word is trimmed. Every word is followed by ';', so the line
// always holds 1 + kWordCount separators.
std::u16string joinStageLine(const std::u16string& answer,
                             const std::array<std::u16string, kWordCount>& words) {
    std::u16string line = answer + kSeparator;
    for (const std::u16string& word : words) {
        line += trimSpaces(word);
        line += kSeparator;
    }
    return line;
}

// ';' and line breaks can be encoded but would break the line format, so they are named in words
// first. The other characters follow in encodeCp949's order, each once, joined by ", ". A field
// that can be stored gives no value.
std::optional<std::u16string> unstorableCharacters(std::u16string_view field) {
    std::vector<std::u16string> found;
    if (field.find(kSeparator) != std::u16string_view::npos) found.emplace_back(kSeparatorName);
    if (field.find_first_of(u"\r\n") != std::u16string_view::npos) {
        found.emplace_back(kLineBreakName);
    }
    const Cp949Encoding encoded = encodeCp949(field);
    for (const std::u16string& c : encoded.unstorable) found.push_back(u'"' + c + u'"');
    if (found.empty()) return std::nullopt;
    std::u16string list;
    for (const std::u16string& name : found) {
        if (!list.empty()) list += u", ";
        list += name;
    }
    return list;
}

// Fields are checked in order, the answer first, and only the first bad one is reported.
std::optional<std::u16string> unstorableField(const StageWords& stage) {
    for (int field = 0; field <= kWordCount; ++field) {
        const std::u16string& text =
            field == 0 ? stage.answer : stage.words[std::size_t(field - 1)];
        if (auto characters = unstorableCharacters(text)) {
            return fieldName(field) + std::u16string(kUnstorableInfix) + *characters;
        }
    }
    return std::nullopt;
}

// Writes exactly kStageCount entries, each ended by CR LF including the last, with the bytes
// unchanged.
std::string stageFileBytes(const StageTable& table) {
    std::string bytes;
    for (int i = 0; i < kStageCount; ++i) {
        bytes += table.raw(i);
        bytes += kLineEnd;
    }
    return bytes;
}

std::u16string failureReason(const tk::FileError& error) {
    switch (error.problem) {
        case tk::FileProblem::NoSpace:
            return u"디스크 공간이 부족합니다";
        case tk::FileProblem::PermissionDenied:
            return u"파일에 쓸 권한이 없습니다";
        case tk::FileProblem::ReadOnlyFileSystem:
            return u"읽기 전용 파일 시스템입니다";
        case tk::FileProblem::FolderInTheWay:
            return u"같은 이름의 폴더가 있습니다";
        case tk::FileProblem::NameTooLong:
            return u"파일 이름이 너무 깁니다";
        case tk::FileProblem::ReadOnlyFile:
            return u"읽기 전용 파일입니다";
        case tk::FileProblem::NotAFile:
            return u"같은 이름의 특수 파일이 있습니다";
        case tk::FileProblem::Other:
            break;
    }
    // FileProblem::Other ends up here, with the system's own text added when there is any.
    if (error.systemText.empty()) return u"알 수 없는 오류";
    return u"알 수 없는 오류 (" + error.systemText + u")";
}

std::u16string notSavedMessage(const tk::FileError& error) {
    return std::u16string(kNotSavedPrefix) + failureReason(error);
}

// The order is: encode, store in the table, lock, reread the file, overlay the edit, replace the
// file, and copy the result back. An encode failure changes nothing. Any later failure leaves the
// table with the new line but its other stages as before.
SaveResult saveStage(StageTable& table, int editIndex, const std::u16string& line,
                     const std::filesystem::path& file, const StageFileAccess& access) {
    checkEditIndex(editIndex);
    Cp949Encoding encoded = encodeCp949(line);
    if (!encoded.ok()) {
        return {false, std::u16string(kUnstorablePrefix) + quotedList(encoded.unstorable)};
    }
    // Stored before writing: the table keeps the line even if the file cannot be written.
    table.setRaw(editIndex, encoded.bytes);
    auto failed = [](const tk::FileError& error) {
        return SaveResult{false, notSavedMessage(error)};
    };

    // Held until the new file is in place: another save waits, and then reads
    // this one's result instead of writing over it.
    tk::FileResult<tk::FileLock> lock = access.lock(file);
    if (!lock.ok()) return failed(lock.error());

    // The other stages as they are now, which may not be what this table holds.
    StageLines onDisk = access.read(file);
    // Lines cut short by a read error are no safe base: writing them back could lose the rest.
    if (onDisk.readError) return failed(*onDisk.readError);
    // Stages the file lacks, such as in a short or missing file, stay at a new StageTable's
    // defaults.
    StageTable fresh;
    for (int i = 0; i < kStageCount && std::size_t(i) < onDisk.lines.size(); ++i) {
        fresh.setRaw(i, std::move(onDisk.lines[std::size_t(i)]));
    }
    // encoded.bytes was copied into table above, so it is still whole here to be moved.
    fresh.setRaw(editIndex, std::move(encoded.bytes));

    if (tk::FileStatus written = access.replace(file, stageFileBytes(fresh)); !written.ok()) {
        return failed(written.error());
    }
    // The other stages now show what the file holds; entry 10 was never written.
    for (int i = 0; i < kStageCount; ++i) table.setRaw(i, fresh.raw(i));
    return {true, {}};
}

// Checks each field first so the message names the field, such as "단어 3", instead of listing
// characters for the whole line.
SaveResult saveStage(StageTable& table, int editIndex, const StageWords& stage,
                     const std::filesystem::path& file, const StageFileAccess& access) {
    checkEditIndex(editIndex);
    if (auto problem = unstorableField(stage)) return {false, std::move(*problem)};
    return saveStage(table, editIndex, joinStageLine(stage.answer, stage.words), file, access);
}

}  // namespace stagefile
