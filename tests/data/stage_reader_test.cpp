/*
 * Tests readStageLines, which pulls bytes from a ByteSource callback and splits them into at most
 * eleven lines, and the file loading built on it. A line ends at CR, and an LF right after the CR
 * belongs to the same line end. A lone LF stays as text, bytes are kept as read, and a read error
 * after the eleventh line is not reported. loadStageFile copies the lines into the first entries
 * of a StageTable and leaves the other entries alone, and a missing path or a folder changes
 * nothing. The memory tests check that huge files load in bounded space.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/stage_file.h"
#include "temp_folder.h"

namespace stagefile {
namespace {

using stagefile_test::TempFolder;
using stagefile_test::writeBytes;
using Lines = std::vector<std::string>;

// Hands out bytes at most step at a time, then fails if told to, else ends.
ByteSource sourceOf(std::string bytes, std::size_t step = SIZE_MAX, bool failAtEnd = false) {
    // The data and the read position are shared through shared_ptr, so every copy of the returned
    // std::function advances the same position.
    auto data = std::make_shared<const std::string>(std::move(bytes));
    auto at = std::make_shared<std::size_t>(0);
    return [=](char* buffer, std::size_t size) -> tk::FileResult<std::size_t> {
        // The failure comes only once every byte has been handed out, so the reader first receives
        // all the data.
        if (*at == data->size() && failAtEnd) {
            return tk::FileError{tk::FileProblem::Other, u"device gone"};
        }
        // Each call gives the smallest of the buffer size, step and the bytes left. Once the data
        // is used up it returns 0, which ends the reading when failAtEnd is off.
        const std::size_t n = std::min({size, step, data->size() - *at});
        std::memcpy(buffer, data->data() + *at, n);
        *at += n;
        return n;
    };
}

// numberedLines(3, "\r\n") gives "L1\r\nL2\r\nL3\r\n".
std::string numberedLines(int count, const char* end) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "L" + std::to_string(i) + end;
    return bytes;
}

struct LineEndCase {
    const char* name;
    std::string file;
    Lines lines;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class ReadStageLines : public testing::TestWithParam<LineEndCase> {};

TEST_P(ReadStageLines, SplitsAtCrAndGivesLinesInOrder) {
    const StageLines read = readStageLines(sourceOf(GetParam().file));
    EXPECT_EQ(read.lines, GetParam().lines);
    EXPECT_FALSE(read.readError.has_value());
}

// Steps of 1 to 3 bytes put a CR and its LF in separate calls. A CR at the end of one call must
// then wait for the next call to learn whether an LF follows.
TEST_P(ReadStageLines, ReadsTheSameInSmallPieces) {
    for (std::size_t step : {1, 2, 3}) {
        EXPECT_EQ(readStageLines(sourceOf(GetParam().file, step)).lines, GetParam().lines)
            << "pieces of " << step;
    }
}

const Lines kElevenLines = {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"};

// OnlyALineEnd gives one empty line where the empty file gives none, and LastLineWithoutEnd still
// keeps its final unterminated line. BytesKeptAsRead passes an explicit length so the embedded NUL
// stays in the string.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadStageLines,
    testing::Values(LineEndCase{"EmptyFileGivesNoLines", "", {}},
                    LineEndCase{"CrLf", "a;b\r\nc\r\n", {"a;b", "c"}},
                    LineEndCase{"CrAlone", "a;b\rc\r", {"a;b", "c"}},
                    LineEndCase{"LfAloneStaysInText", "a\nb\nc\n", {"a\nb\nc\n"}},
                    LineEndCase{"LfBeforeCrStays", "a\n\r\n\rb", {"a\n", "", "b"}},
                    LineEndCase{"CrCrIsAnEmptyLine", "a\r\rb", {"a", "", "b"}},
                    LineEndCase{"LfCrLf", "a\r\n\nb", {"a", "\nb"}},
                    LineEndCase{"LastLineWithoutEnd", "a\r\nlast", {"a", "last"}},
                    LineEndCase{"OnlyALineEnd", "\r\n", {""}},
                    LineEndCase{"ThreeLines", numberedLines(3, "\r\n"), {"L1", "L2", "L3"}},
                    LineEndCase{"ElevenLines", numberedLines(11, "\r\n"), kElevenLines},
                    LineEndCase{"TwelveLinesDropTheLast", numberedLines(12, "\r\n"), kElevenLines},
                    LineEndCase{"ManyMoreLinesDropped", numberedLines(5000, "\r"), kElevenLines},
                    // Ten saved lines plus an empty eleventh: entry 10 becomes empty.
                    LineEndCase{"TrailingEmptyLineIsAnEleventhLine",
                                numberedLines(10, "\r\n") + "\r\n",
                                [] {
                                    // Copies the eleven lines and empties the last one, because
                                    // the final CR LF after L10 ends an empty eleventh line.
                                    auto e = kElevenLines;
                                    e[10] = "";
                                    return e;
                                }()},
                    LineEndCase{"BytesKeptAsRead",
                                std::string("\x8C\x63\x80\xFF;\0x\r\n", 9),
                                {std::string("\x8C\x63\x80\xFF;\0x", 7)}}),
    [](const auto& info) { return info.param.name; });

// Line ends that straddle the reader's chunks; the chunk size is not public,
// so every split point near the usual power-of-two sizes is tried.
TEST(ReadStageLinesChunks, LineEndsAcrossChunkBoundariesReadTheSame) {
    // The boundaries run from 4 KiB to 1 MiB. The first line stops 2 bytes, 1 byte or 0 bytes
    // before each boundary, so the CR, the LF or the byte after them lands on either side of a
    // chunk edge.
    for (int chunkPower : {12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        const int boundary = 1 << chunkPower;
        for (int offset : {-2, -1, 0}) {
            const std::string first(std::size_t(boundary + offset), 'x');
            struct Case {
                std::string file;
                Lines expected;
            };
            // In "\r\r\nB", the first CR ends first, and the second CR together with its LF ends
            // an empty line.
            const Case cases[] = {
                {first + "\r\nB\r\n", {first, "B"}},
                {first + "\rB", {first, "B"}},
                {first + "\r\n", {first}},
                {first + "\r\r\nB", {first, "", "B"}},
                {first + "\n\rB", {first + "\n", "B"}},
            };
            for (const Case& c : cases) {
                EXPECT_EQ(readStageLines(sourceOf(c.file)).lines, c.expected)
                    << "boundary " << boundary << " offset " << offset;
            }
        }
    }
}

// The error ends reading. The finished lines stay, the unfinished "part" is not kept as a line,
// and the source's text reaches readError unchanged.
TEST(ReadStageLinesErrors, AReadErrorKeepsFinishedLinesAndDropsTheUnfinishedOne) {
    const StageLines read = readStageLines(sourceOf("a\r\nb\r\npart", SIZE_MAX, true));
    EXPECT_EQ(read.lines, (Lines{"a", "b"}));
    ASSERT_TRUE(read.readError.has_value());
    EXPECT_EQ(read.readError->systemText, u"device gone");
}

TEST(ReadStageLinesErrors, AReadErrorAfterTheEleventhLineIsNeverSeen) {
    const StageLines read = readStageLines(sourceOf(numberedLines(11, "\r"), SIZE_MAX, true));
    EXPECT_EQ(read.lines, kElevenLines);
    EXPECT_FALSE(read.readError.has_value());
}

// A table whose every entry is marked, to see which ones a load leaves alone.
StageTable markedTable() {
    StageTable table;
    for (int i = 0; i < kEntryCount; ++i) table.setRaw(i, "old" + std::to_string(i));
    return table;
}

Lines entries(const StageTable& table) {
    Lines result;
    for (int i = 0; i < kEntryCount; ++i) result.push_back(table.raw(i));
    return result;
}

// The marked table with the first entries replaced by lines.
Lines expectedEntries(const Lines& lines) {
    // Overwrites the first entries from the start of the list. lines must not be longer than the
    // table.
    Lines result = entries(markedTable());
    std::copy(lines.begin(), lines.end(), result.begin());
    return result;
}

class StageFileOnDisk : public testing::Test {
  protected:
    std::filesystem::path path() const { return dir_ / "FF.wpx"; }
    TempFolder dir_;
};

// The first line, which holds two separators, decodes to text. The unterminated "second" still
// becomes entry 1, and every later entry keeps its mark.
TEST_F(StageFileOnDisk, ARegularFileIsReadAndEntriesWithoutALineKeepTheirValue) {
    writeBytes(path(), "\xBB\xE7\xB0\xFA;\xC6\x52;\r\nsecond");
    StageTable table = markedTable();
    loadStageFile(path(), table);
    EXPECT_EQ(table.text(0), u"사과;힣;");
    EXPECT_EQ(entries(table), expectedEntries({"\xBB\xE7\xB0\xFA;\xC6\x52;", "second"}));
}

// A missing file and a folder both read as no lines, so every mark survives both loads.
TEST_F(StageFileOnDisk, AMissingFileOrAFolderChangesNothing) {
    StageTable table = markedTable();
    loadStageFile(path(), table);
    EXPECT_EQ(entries(table), entries(markedTable()));
    std::filesystem::create_directory(path());
    loadStageFile(path(), table);
    EXPECT_EQ(entries(table), entries(markedTable()));
    EXPECT_TRUE(readStageFile(path()).lines.empty());
}

TEST_F(StageFileOnDisk, AKoreanFolderNameIsFound) {
    // The u8 literal makes the path take the name as UTF-8 on every platform.
    const std::filesystem::path folder = dir_.path() / std::filesystem::path(u8"새싹 점프");
    std::filesystem::create_directory(folder);
    writeBytes(folder / "FF.wpx", "x\r\ny");
    EXPECT_EQ(readStageFile(folder / "FF.wpx").lines, (Lines{"x", "y"}));
}

// Peak resident memory of this process since the last reset, in KiB.
long peakRssKib() {
    // VmHWM is given in kB after its label. The function returns -1 when the line is absent.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Makes the peak start again from the current resident size.
bool resetPeakRss() {
    // On Linux, writing 5 to clear_refs resets VmHWM to the current resident size. The function
    // returns false where the file cannot be opened or the write fails.
    std::ofstream clear("/proc/self/clear_refs");
    if (!clear) return false;
    clear << "5";
    clear.flush();
    return bool(clear);
}

// The peak is reset after the file and the table are made, so only the growth during loadStageFile
// counts against the 16 MiB allowance. Neither ten million lines nor a gigabyte twelfth line may
// be held in memory.
TEST_F(StageFileOnDisk, HugeFilesLoadInBoundedMemory) {
    if (!resetPeakRss()) GTEST_SKIP() << "this system cannot reset the peak memory";
    constexpr long kAllowanceKib = 16 * 1024;
    struct Case {
        const char* name;
        std::function<void()> make;
        Lines expected;
    };
    const Case cases[] = {
        {"ten million short lines",
         [&] {
             std::string lines;
             lines.reserve(2 * 10'000'000);
             for (int i = 0; i < 10'000'000; ++i) lines += "a\r";
             writeBytes(path(), lines);
         },
         Lines(kEntryCount, "a")},
        // A gigabyte twelfth line (a sparse file: cheap to make, reads as zeros).
        {"gigabyte twelfth line",
         [&] {
             writeBytes(path(), numberedLines(11, "\r\n"));
             // Extending the file makes a sparse tail that reads as zeros. All of it belongs to
             // the twelfth line, which must be skipped.
             std::filesystem::resize_file(path(), 1ULL << 30);
         },
         kElevenLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        StageTable table = markedTable();
        ASSERT_TRUE(resetPeakRss());
        const long before = peakRssKib();
        loadStageFile(path(), table);
        EXPECT_LT(peakRssKib() - before, kAllowanceKib);
        EXPECT_EQ(entries(table), c.expected);
        std::filesystem::remove(path());
    }
}

// The kept second line is 32 MiB. The capacity check shows that the stored entry carries no spare
// buffer left over from reading in chunks.
TEST_F(StageFileOnDisk, AHugeKeptLineIsHeldWithoutSpareCapacity) {
    const std::string big(32 << 20, 'w');
    writeBytes(path(), "a\r\n" + big + "\r\nc");
    StageTable table;
    loadStageFile(path(), table);
    EXPECT_EQ(table.raw(1).size(), big.size());
    EXPECT_EQ(table.raw(1).capacity(), big.size());
    EXPECT_EQ(table.raw(2), "c");
}

}  // namespace
}  // namespace stagefile
