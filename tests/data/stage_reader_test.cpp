#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "data/stage_file.h"

namespace stagefile {
namespace {

// A table whose every entry is marked, to see which ones a read leaves alone.
StageTable markedTable() {
    StageTable table;
    for (int i = 0; i < kEntryCount; ++i) table.setRaw(i, "old" + QByteArray::number(i));
    return table;
}

std::vector<QByteArray> entries(const StageTable& table) {
    std::vector<QByteArray> result;
    for (int i = 0; i < kEntryCount; ++i) result.push_back(table.raw(i));
    return result;
}

// The marked table with the first entries replaced by lines.
std::vector<QByteArray> expectedEntries(std::initializer_list<QByteArray> lines) {
    std::vector<QByteArray> result = entries(markedTable());
    int i = 0;
    for (const QByteArray& line : lines) result[std::size_t(i++)] = line;
    return result;
}

QByteArray numberedLines(int count, const char* end) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) bytes += "L" + QByteArray::number(i) + end;
    return bytes;
}

struct LineEndCase {
    const char* name;
    QByteArray file;
    std::vector<QByteArray> entries;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class ReadStageLines : public testing::TestWithParam<LineEndCase> {};

TEST_P(ReadStageLines, SplitsAtCrAndFillsEntriesInOrder) {
    QByteArray bytes = GetParam().file;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    StageTable table = markedTable();
    readStageLines(buffer, table);
    EXPECT_EQ(entries(table), GetParam().entries);
}

const std::vector<QByteArray> kElevenLines = {"L1", "L2", "L3", "L4",  "L5", "L6",
                                              "L7", "L8", "L9", "L10", "L11"};

INSTANTIATE_TEST_SUITE_P(
    Files, ReadStageLines,
    testing::Values(LineEndCase{"EmptyFileSetsNothing", "", expectedEntries({})},
                    LineEndCase{"CrLf", "a;b\r\nc\r\n", expectedEntries({"a;b", "c"})},
                    LineEndCase{"CrAlone", "a;b\rc\r", expectedEntries({"a;b", "c"})},
                    LineEndCase{"LfAloneStaysInText", "a\nb\nc\n", expectedEntries({"a\nb\nc\n"})},
                    LineEndCase{"LfBeforeCrStays", "a\n\r\n\rb", expectedEntries({"a\n", "", "b"})},
                    LineEndCase{"CrCrIsAnEmptyLine", "a\r\rb", expectedEntries({"a", "", "b"})},
                    LineEndCase{"LfCrLf", "a\r\n\nb", expectedEntries({"a", "\nb"})},
                    LineEndCase{"LastLineWithoutEnd", "a\r\nlast", expectedEntries({"a", "last"})},
                    LineEndCase{"OnlyALineEnd", "\r\n", expectedEntries({""})},
                    LineEndCase{"ThreeLines", numberedLines(3, "\r\n"),
                                expectedEntries({"L1", "L2", "L3"})},
                    LineEndCase{"ElevenLines", numberedLines(11, "\r\n"), kElevenLines},
                    LineEndCase{"TwelveLinesDropTheLast", numberedLines(12, "\r\n"), kElevenLines},
                    LineEndCase{"ManyMoreLinesDropped", numberedLines(5000, "\r"), kElevenLines},
                    // Ten saved lines plus an empty eleventh: entry 10 becomes empty.
                    LineEndCase{"TrailingEmptyLineSetsEntry10", numberedLines(10, "\r\n") + "\r\n",
                                [] {
                                    auto e = kElevenLines;
                                    e[10] = "";
                                    return e;
                                }()},
                    LineEndCase{"BytesKeptAsRead", QByteArray("\x8C\x63\x80\xFF;\0x\r\n", 9),
                                expectedEntries({QByteArray("\x8C\x63\x80\xFF;\0x", 7)})}),
    [](const auto& info) { return info.param.name; });

// Line ends that straddle the reader's chunks; the chunk size is not public,
// so every split point near the usual power-of-two sizes is tried.
TEST(ReadStageLinesChunks, LineEndsAcrossChunkBoundariesReadTheSame) {
    for (int chunkPower : {12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        const int boundary = 1 << chunkPower;
        for (int offset : {-2, -1, 0}) {
            const QByteArray first(boundary + offset, 'x');
            struct Case {
                QByteArray file;
                std::vector<QByteArray> expected;
            };
            const Case cases[] = {
                {first + "\r\nB\r\n", expectedEntries({first, "B"})},
                {first + "\rB", expectedEntries({first, "B"})},
                {first + "\r\n", expectedEntries({first})},
                {first + "\r\r\nB", expectedEntries({first, "", "B"})},
                {first + "\n\rB", expectedEntries({first + "\n", "B"})},
            };
            for (const Case& c : cases) {
                QByteArray bytes = c.file;
                QBuffer buffer(&bytes);
                ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
                StageTable table = markedTable();
                readStageLines(buffer, table);
                EXPECT_EQ(entries(table), c.expected)
                    << "boundary " << boundary << " offset " << offset;
            }
        }
    }
}

// A device that fails after handing out some bytes.
class FailingDevice : public QIODevice {
  public:
    explicit FailingDevice(QByteArray before) : before_(std::move(before)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (before_.isEmpty()) return -1;
        const qint64 n = std::min<qint64>(maxSize, before_.size());
        std::memcpy(data, before_.constData(), std::size_t(n));
        before_.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray before_;
};

TEST(ReadStageLinesErrors, AReadErrorKeepsFinishedLinesAndDropsTheUnfinishedOne) {
    FailingDevice device("a\r\nb\r\npart");
    StageTable table = markedTable();
    readStageLines(device, table);
    EXPECT_EQ(entries(table), expectedEntries({"a", "b"}));
}

class StageFileOnDisk : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.filePath(u"FF.wpx"_qs); }
    void writeFile(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Loads on another thread so that a blocking open fails the test instead of hanging it.
    bool loadsWithoutBlocking(StageTable& table) {
        auto done = std::async(std::launch::async, [&] { loadStageFile(path(), table); });
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
        // Release a reader stuck on a FIFO so the test can end.
        const int fd = ::open(QFile::encodeName(path()).constData(), O_WRONLY);
        if (fd >= 0) ::close(fd);
        return false;
    }
    QTemporaryDir dir_;
};

TEST_F(StageFileOnDisk, ARegularFileIsRead) {
    writeFile("\xBB\xE7\xB0\xFA;\xC6\x52;\r\nsecond");
    StageTable table = markedTable();
    loadStageFile(path(), table);
    EXPECT_EQ(table.text(0), u"사과;힣;"_qs);
    EXPECT_EQ(entries(table), expectedEntries({"\xBB\xE7\xB0\xFA;\xC6\x52;", "second"}));
}

TEST_F(StageFileOnDisk, AnythingButARegularFileCountsAsMissing) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path())); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0644), 0); }},
        // An endless device: reading it would never end.
        {"link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, path())); }},
        {"dangling link", [&] { ASSERT_TRUE(QFile::link(dir_.filePath(u"none"_qs), path())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QDir().rmdir(path());
        c.make();
        StageTable table = markedTable();
        ASSERT_TRUE(loadsWithoutBlocking(table));
        EXPECT_EQ(entries(table), entries(markedTable()));
    }
}

TEST_F(StageFileOnDisk, ALinkToARegularFileIsRead) {
    const QString target = dir_.filePath(u"real.txt"_qs);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x\r\ny");
    f.close();
    ASSERT_TRUE(QFile::link(target, path()));
    StageTable table = markedTable();
    loadStageFile(path(), table);
    EXPECT_EQ(entries(table), expectedEntries({"x", "y"}));
}

// Peak resident memory of this process since the last reset, in KiB.
long peakRssKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Makes the peak start again from the current resident size.
bool resetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

TEST_F(StageFileOnDisk, HugeFilesLoadInBoundedMemory) {
    if (!resetPeakRss()) GTEST_SKIP() << "this kernel cannot reset the peak memory";
    constexpr long kAllowanceKib = 16 * 1024;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::vector<QByteArray> expected;
    };
    const Case cases[] = {
        {"ten million short lines",
         [&] {
             QByteArray lines;
             lines.reserve(2 * 10'000'000);
             for (int i = 0; i < 10'000'000; ++i) lines += "a\r";
             writeFile(lines);
         },
         std::vector<QByteArray>(kEntryCount, "a")},
        // A gigabyte twelfth line (a sparse file: cheap to make, reads as zeros).
        {"gigabyte twelfth line",
         [&] {
             writeFile(numberedLines(11, "\r\n"));
             ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), 1LL << 30), 0);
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
        QFile::remove(path());
    }
}

TEST_F(StageFileOnDisk, AHugeKeptLineIsHeldWithoutSpareCapacity) {
    const QByteArray big(32 << 20, 'w');
    writeFile("a\r\n" + big + "\r\nc");
    StageTable table;
    loadStageFile(path(), table);
    EXPECT_EQ(table.raw(1).size(), big.size());
    EXPECT_EQ(table.raw(1).capacity(), big.size());
    EXPECT_EQ(table.raw(2), QByteArray("c"));
}

}  // namespace
}  // namespace stagefile
