// Feeds arbitrary bytes to the stage file reader, the split rule, the code
// page conversions and the save, and checks what must hold for any input.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/cp949.h"
#include "data/stage_file.h"
#include "toolkit/codepage.h"

// The fuzzed library holds the data layer's own sources; the platform
// functions they call are built in here, so that they are instrumented too.
#include "toolkit/posix/codepage.cpp"
#include "toolkit/posix/file_system.cpp"
#include "toolkit/posix/files.cpp"
#include "toolkit/text.cpp"

namespace {

using namespace stagefile;

void check(bool holds) {
    if (!holds) std::abort();
}

// Hands out bytes at most step at a time, to move line ends across reads.
ByteSource sourceOf(const std::string& bytes, std::size_t step) {
    return [&bytes, step, at = std::size_t(0)](
               char* buffer, std::size_t size) mutable -> tk::FileResult<std::size_t> {
        const std::size_t n = std::min({size, step, bytes.size() - at});
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return n;
    };
}

// The lenient decode done the slow way: one character at a time.
std::u16string decodeOneByOne(std::string_view bytes) {
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t width = lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size() ? 2 : 1;
        if (std::optional<std::u16string> c = tk::fromCp949(bytes.substr(at, width))) {
            text += *c;
            at += width;
        } else {
            text += u'\uFFFD';
            ++at;
        }
    }
    return text;
}

void fuzzReader(const std::string& bytes) {
    const StageLines read = readStageLines(sourceOf(bytes, bytes.size() + 1));
    check(!read.readError.has_value());
    check(read.lines.size() <= std::size_t(kEntryCount));

    // Reading in small pieces gives the same lines.
    const std::size_t step = 1 + (bytes.empty() ? 0 : std::uint8_t(bytes[0]) % 7);
    check(readStageLines(sourceOf(bytes, step)).lines == read.lines);

    for (const std::string& line : read.lines) {
        check(line.find('\r') == std::string::npos);
        check(line.size() <= bytes.size());

        const std::u16string text = decodeCp949(line);
        check(text == decodeOneByOne(line));

        // Split then join with ";" gives the text back; an empty text has no pieces.
        const std::vector<std::u16string> pieces = splitStageLine(text);
        check(pieces.empty() == text.empty());
        std::u16string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) joined += u';';
            joined += pieces[i];
        }
        check(joined == text);
        check(!stageField(pieces, int(pieces.size())).has_value());

        // What decodes without replacement encodes back to the same bytes.
        const Cp949Encoding encoded = encodeCp949(text);
        if (encoded.ok()) check(decodeCp949(encoded.bytes) == text);
        if (text.find(u'\uFFFD') == std::u16string::npos) {
            check(encoded.ok());
            check(encoded.bytes == line);
        }
    }

    // A save over these lines on "disk" writes ten lines: the ones read, with
    // only the edited one replaced, and the table then shows them.
    StageTable table;
    table.setRaw(10, "kept");
    const int editIndex = bytes.empty() ? 0 : std::uint8_t(bytes.back()) % kStageCount;
    std::array<std::u16string, kWordCount> words;
    if (read.lines.size() > 2) words[0] = decodeCp949(read.lines[2]);
    const std::u16string line =
        joinStageLine(read.lines.empty() ? u"" : decodeCp949(read.lines[0]), words);
    std::string written;
    bool wrote = false;
    StageFileAccess access;
    access.lock = [](const std::filesystem::path&) -> tk::FileResult<tk::FileLock> {
        return tk::FileLock();
    };
    access.read = [&](const std::filesystem::path&) { return read; };
    access.replace = [&](const std::filesystem::path&, std::string_view b) -> tk::FileStatus {
        wrote = true;
        written = b;
        return {};
    };
    const SaveResult result = saveStage(table, editIndex, line, {}, access);
    const Cp949Encoding encodedLine = encodeCp949(line);
    check(result.ok == encodedLine.ok());
    check(wrote == result.ok);
    if (result.ok) {
        check(written.size() >= 2 * std::size_t(kStageCount));
        check(written.compare(written.size() - 2, 2, "\r\n") == 0);
        const StageLines reread = readStageLines(sourceOf(written, written.size() + 1));
        check(reread.lines.size() >= std::size_t(kStageCount));
        for (int i = 0; i < kStageCount; ++i) {
            const std::size_t at = std::size_t(i);
            const std::string expected = i == editIndex           ? encodedLine.bytes
                                         : at < read.lines.size() ? read.lines[at]
                                                                  : std::string();
            check(reread.lines[at] == expected);
            check(table.raw(i) == expected);
        }
    } else {
        check(table.raw(editIndex).empty());
    }
    check(table.raw(10) == "kept");
}

// The same bytes as UTF-16 text, lone surrogates included.
void fuzzEncoding(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, size / 2 * sizeof(char16_t));
    const Cp949Encoding encoded = encodeCp949(text);
    check(encoded.ok() == tk::toCp949(text).has_value());
    if (encoded.ok()) {
        check(decodeCp949(encoded.bytes) == text);
        check(tk::fromCp949(encoded.bytes) == text);
    } else {
        check(encoded.bytes.empty());
        for (const std::u16string& c : encoded.unstorable) {
            check(text.find(c) != std::u16string::npos);
            check(!encodeCp949(c).ok());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReader(std::string(reinterpret_cast<const char*>(data), size));
    fuzzEncoding(data, size);
    return 0;
}
