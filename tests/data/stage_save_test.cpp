#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "data/stage_file.h"

namespace stagefile {
namespace {

// Records what a save hands to the writer, or fails as told.
struct RecordingWriter {
    int calls = 0;
    QString path;
    QByteArray bytes;
    std::optional<QString> failWith;

    FileWriter writer() {
        return [this](const QString& p, const QByteArray& b) {
            ++calls;
            path = p;
            bytes = b;
            if (failWith) throw WriteError(*failWith);
        };
    }
};

StageTable elevenEntries() {
    StageTable table;
    for (int i = 0; i < kEntryCount; ++i) table.setRaw(i, "e" + QByteArray::number(i));
    return table;
}

TEST(SaveStage, WritesExactlyTenCrLfLinesAndDropsEntry10) {
    StageTable table = elevenEntries();
    RecordingWriter w;
    const SaveResult result = saveStage(table, 3, u"새;"_qs, u"/x/FF.wpx"_qs, w.writer());
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());
    ASSERT_EQ(w.calls, 1);
    EXPECT_EQ(w.path, u"/x/FF.wpx"_qs);
    EXPECT_EQ(w.bytes,
              QByteArray("e0\r\ne1\r\ne2\r\n\xBB\xF5;\r\ne4\r\ne5\r\ne6\r\ne7\r\ne8\r\ne9\r\n"));
    EXPECT_EQ(table.raw(10), QByteArray("e10"));  // kept in memory, just not written
}

TEST(SaveStage, FewLinesReadGiveTenLinesWithEmptyOnes) {
    StageTable table;
    table.setRaw(0, "a");
    RecordingWriter w;
    ASSERT_TRUE(saveStage(table, 5, u"f"_qs, {}, w.writer()).ok);
    EXPECT_EQ(w.bytes, QByteArray("a\r\n\r\n\r\n\r\n\r\nf\r\n\r\n\r\n\r\n\r\n"));
}

TEST(SaveStage, OtherEntriesAreWrittenBackByteForByte) {
    StageTable table;
    // Not valid CP949, with a lone LF and a NUL: written back untouched.
    const QByteArray odd("\x80\xFF\xC6\n\0;", 6);
    table.setRaw(0, odd);
    RecordingWriter w;
    ASSERT_TRUE(saveStage(table, 1, u"똠힣"_qs, {}, w.writer()).ok);
    EXPECT_TRUE(w.bytes.startsWith(odd + "\r\n\x8C\x63\xC6\x52\r\n"));
}

TEST(SaveStage, UnstorableCharactersAreRefusedWithNothingChangedOrWritten) {
    StageTable table = elevenEntries();
    RecordingWriter w;
    const SaveResult result = saveStage(table, 2, u"a😀é😀;"_qs, {}, w.writer());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, u"저장할 수 없는 글자가 있습니다: \"😀\", \"é\""_qs);
    EXPECT_EQ(w.calls, 0);
    EXPECT_EQ(table.raw(2), QByteArray("e2"));
}

TEST(SaveStage, AFailedWriteIsReportedAndTheTableKeepsTheLine) {
    StageTable table = elevenEntries();
    RecordingWriter w;
    w.failWith = u"디스크가 가득 찼습니다"_qs;
    const SaveResult result = saveStage(table, 9, u"새 줄;"_qs, {}, w.writer());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, u"스테이지 파일을 저장하지 못했습니다: 디스크가 가득 찼습니다"_qs);
    EXPECT_EQ(table.text(9), u"새 줄;"_qs);
}

TEST(SaveStage, EditIndexOutside0To9IsAnErrorBeforeAnythingHappens) {
    for (int index : {-1, 10, 11}) {
        StageTable table = elevenEntries();
        RecordingWriter w;
        EXPECT_THROW(saveStage(table, index, u"x"_qs, {}, w.writer()), tk::RuntimeError) << index;
        EXPECT_EQ(w.calls, 0);
        EXPECT_EQ(table.raw(10), QByteArray("e10"));
    }
}

class SaveToDisk : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.filePath(u"FF.wpx"_qs); }
    void writeFile(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray readFile() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QStringList folderEntries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QTemporaryDir dir_;
};

TEST_F(SaveToDisk, ASavedFileReadsBackAsTheTable) {
    StageTable table = elevenEntries();
    table.setRaw(4, "\x80 odd");
    writeFile("stale");
    const QString line = joinStageLine(u" 사과 "_qs, {u" 빨강 "_qs, u"똠"_qs});
    ASSERT_TRUE(saveStage(table, 0, line, path()).ok);

    StageTable reread;
    loadStageFile(path(), reread);
    for (int i = 0; i < kStageCount; ++i) EXPECT_EQ(reread.raw(i), table.raw(i)) << i;
    EXPECT_TRUE(reread.raw(10).isEmpty());
    EXPECT_EQ(reread.text(0), u" 사과 ;빨강;똠;;;;;;;"_qs);
    EXPECT_EQ(folderEntries(), QStringList{u"FF.wpx"_qs});
}

TEST_F(SaveToDisk, FailuresLeaveTheOldFileAndReportInKorean) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<QString()> target;
        std::function<void()> check;
    };
    const QByteArray old("old\r\n");
    const Case cases[] = {
        {"a folder named FF.wpx", [&] { ASSERT_TRUE(QDir().mkdir(path())); },
         [&] { return path(); }, [&] { EXPECT_TRUE(QFileInfo(path()).isDir()); }},
        {"a folder that does not exist", [] {}, [&] { return dir_.filePath(u"none/FF.wpx"_qs); },
         [&] { EXPECT_FALSE(QFileInfo::exists(dir_.filePath(u"none"_qs))); }},
        // Marked read-only by the user: kept, even though root could replace it.
        {"a read-only file",
         [&] {
             writeFile(old);
             ASSERT_TRUE(QFile::setPermissions(
                 path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
         },
         [&] { return path(); }, [&] { EXPECT_EQ(readFile(), old); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        StageTable table;
        const SaveResult result = saveStage(table, 0, u"새"_qs, c.target());
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.startsWith(u"스테이지 파일을 저장하지 못했습니다: "_qs))
            << result.message.toStdString();
        EXPECT_EQ(table.text(0), u"새"_qs);
        c.check();
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path());
        QDir().rmdir(path());
    }
}

TEST_F(SaveToDisk, AWriteCutShortLeavesTheOldFileWholeAndNoTemporaryFile) {
    const QByteArray old("old line\r\n");
    writeFile(old);
    // The file-size limit makes the write fail part way, as a full disk would.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    StageTable table;
    const SaveResult result = saveStage(table, 0, QString(200, u'x'), path());

    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(folderEntries(), QStringList{u"FF.wpx"_qs});
}

TEST_F(SaveToDisk, AWritableFileKeepsItsPermissions) {
    writeFile("old\r\n");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), mode));
    StageTable table;
    ASSERT_TRUE(saveStage(table, 0, u"a"_qs, path()).ok);
    EXPECT_EQ(QFile::permissions(path()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              mode);
}

}  // namespace
}  // namespace stagefile

namespace stagefile {
namespace {

// A stage file copied as a link whose target is gone is not read-only: the
// save writes the link's target.
TEST(SaveThroughLink, ALinkToNothingIsWrittenThrough) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(u"FF.wpx"_qs);
    const QString target = dir.filePath(u"stages.txt"_qs);
    ASSERT_TRUE(QFile::link(target, link));
    StageTable table;
    const SaveResult result = saveStage(table, 2, u"기차;칙칙폭폭;"_qs, link);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("\r\n"), 10);
}

}  // namespace
}  // namespace stagefile
