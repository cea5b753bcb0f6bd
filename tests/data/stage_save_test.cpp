/*
 * Tests saveStage, which writes one edited stage into the shared stage file. The index and the
 * encoding are checked first, and for the StageWords form also any semicolon or line break in a
 * field. Any of these stops the save before the file is touched. Then the file is locked, reread
 * and replaced, and the table takes the lines the file held plus the edit. FakeFile drives the
 * save in memory, recording calls and injecting failures. The SaveToDisk tests use real files,
 * threads and Gate pauses to show that a save waiting for the lock builds on what the save before
 * it wrote.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/stage_file.h"
#include "temp_folder.h"

namespace stagefile {
namespace {

using namespace std::chrono_literals;
using stagefile_test::readBytes;
using stagefile_test::TempFolder;
using stagefile_test::writeBytes;
using Lines = std::vector<std::string>;

// Every failure caused by the file, at lock, read or replace, starts with this prefix followed by
// a reason.
constexpr std::u16string_view kNotSaved = u"스테이지 파일을 저장하지 못했습니다: ";

// Long enough that a save which did not wait would have finished; the test
// only ever waits this long for something that must not happen.
constexpr auto kShouldStillWait = 300ms;
// Generous: only a hang runs into it.
constexpr auto kMustHaveFinished = 30s;

// A file that is only in memory: what a save reads, locks and writes, and how it fails.
struct FakeFile {
    // onDisk is what every read returns. The Fails members inject errors, calls records the order
    // of operations, and path and written capture what replace was given.
    explicit FakeFile(Lines lines = {}) : onDisk(std::move(lines)) {}

    Lines onDisk;
    std::optional<tk::FileError> lockFails;
    std::optional<tk::FileError> readFails;
    std::optional<tk::FileError> writeFails;
    std::vector<std::string> calls;
    std::filesystem::path path;
    std::string written;

    // The lambdas capture this, so the FakeFile must outlive the returned StageFileAccess and
    // every save that uses it.
    StageFileAccess access() {
        StageFileAccess a;
        a.lock = [this](const std::filesystem::path&) -> tk::FileResult<tk::FileLock> {
            calls.push_back("lock");
            if (lockFails) return *lockFails;
            // A default tk::FileLock holds nothing, as HeldLock::release shows. That is enough
            // here, where only the call order and the failures matter.
            return tk::FileLock();
        };
        a.read = [this](const std::filesystem::path&) {
            calls.push_back("read");
            // readFails comes back together with onDisk, as a real read returns the lines it
            // finished before an error.
            return StageLines{onDisk, readFails};
        };
        a.replace = [this](const std::filesystem::path& p,
                           std::string_view bytes) -> tk::FileStatus {
            calls.push_back("replace");
            path = p;
            if (writeFails) return *writeFails;
            // written keeps its old value when replace fails, so a failed save leaves nothing in
            // it.
            written = bytes;
            return {};
        };
        return a;
    }
};

// numbered("e", 3) gives e0, e1 and e2.
Lines numbered(const char* prefix, int count) {
    Lines lines;
    for (int i = 0; i < count; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}

// Sets entries 0 up to lines.size() - 1 and leaves the rest empty.
StageTable tableOf(const Lines& lines) {
    StageTable table;
    for (std::size_t i = 0; i < lines.size(); ++i) table.setRaw(int(i), lines[i]);
    return table;
}

Lines entries(const StageTable& table) {
    Lines result;
    for (int i = 0; i < kEntryCount; ++i) result.push_back(table.raw(i));
    return result;
}

// The edit at index 3 is encoded and placed among the lines read from disk, not among the table's
// "mine" lines. Exactly kStageCount lines are written, each ending in CR LF.
TEST(SaveStage, WritesTheLinesOnDiskWithOneReplacedAsTenCrLfLines) {
    StageTable table = tableOf(numbered("mine", kEntryCount));
    FakeFile file(numbered("e", kEntryCount));
    const SaveResult result = saveStage(table, 3, u"새;", "/x/FF.wpx", file.access());
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(file.calls, (std::vector<std::string>{"lock", "read", "replace"}));
    EXPECT_EQ(file.path, "/x/FF.wpx");
    EXPECT_EQ(file.written, "e0\r\ne1\r\ne2\r\n\xBB\xF5;\r\ne4\r\ne5\r\ne6\r\ne7\r\ne8\r\ne9\r\n");
    // The table shows what the file now holds; entry 10 is never written, and kept.
    Lines expected = numbered("e", kStageCount);
    expected[3] = "\xBB\xF5;";
    expected.push_back("mine10");
    EXPECT_EQ(entries(table), expected);
}

TEST(SaveStage, FewLinesOnDiskGiveTenLinesWithEmptyOnes) {
    struct Case {
        const char* name;
        Lines onDisk;
        std::string written;
    };
    const Case cases[] = {
        {"one line", {"a"}, "a\r\n\r\n\r\n\r\n\r\nf\r\n\r\n\r\n\r\n\r\n"},
        {"no file", {}, "\r\n\r\n\r\n\r\n\r\nf\r\n\r\n\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageTable table = tableOf(numbered("mine", kEntryCount));
        FakeFile file(c.onDisk);
        ASSERT_TRUE(saveStage(table, 5, u"f", {}, file.access()).ok);
        EXPECT_EQ(file.written, c.written);
        EXPECT_EQ(table.raw(1), "");
    }
}

// Only the edited line is encoded, and lines read from disk are written back as they are. The
// first 14 bytes are the 6 odd bytes, CR LF, the 4 edit bytes and CR LF.
TEST(SaveStage, OtherLinesAreWrittenBackByteForByte) {
    StageTable table;
    // Not valid CP949, with a lone LF and a NUL: written back untouched.
    const std::string odd("\x80\xFF\xC6\n\0;", 6);
    FakeFile file({odd});
    ASSERT_TRUE(saveStage(table, 1, u"똠힣", {}, file.access()).ok);
    EXPECT_EQ(file.written.substr(0, 14), odd + "\r\n\x8C\x63\xC6\x52\r\n");
    EXPECT_EQ(table.raw(0), odd);
}

// The encoding check comes before the lock. Each unstorable character is named once, in order of
// first appearance, so the repeated emoji appears only once. The file is never called and the
// table is unchanged.
TEST(SaveStage, UnstorableCharactersAreRefusedWithNothingChangedOrTouched) {
    StageTable table = tableOf(numbered("e", kEntryCount));
    FakeFile file;
    const SaveResult result = saveStage(table, 2, u"a😀é😀;", {}, file.access());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, u"저장할 수 없는 글자가 있습니다: \"😀\", \"é\"");
    EXPECT_TRUE(file.calls.empty());
    EXPECT_EQ(entries(table), numbered("e", kEntryCount));
}

// ";" or a line break inside a field would split the line or the file and
// shift every later word, so such a stage is refused before anything is touched.
TEST(SaveStage, FieldsTheFileCannotStoreAreRefusedAndNamed) {
    struct Case {
        const char* name;
        StageWords stage;
        std::u16string message;  // empty: saved
        std::u16string line;     // the saved line, when saved
    };
    // Builds StageWords from an answer and words at zero-based indexes. The messages count words
    // from 1, so index 7 is reported as word 8.
    auto words = [](std::u16string answer,
                    std::initializer_list<std::pair<int, std::u16string>> set) {
        StageWords stage{std::move(answer), {}};
        for (const auto& [index, word] : set) stage.words[std::size_t(index)] = word;
        return stage;
    };
    // Only the first field with a problem is named, but all of that field's problems are listed:
    // the separator, then the line break, then the unstorable characters. In the CR LF case the
    // two characters count as one line break.
    const Case cases[] = {
        {"clean, spaces kept out", words(u" 여름 ", {{0, u"  수박 "}, {7, u"땀"}}), u"",
         u" 여름 ;수박;;;;;;;땀;"},
        {"separator in a word",
         words(u"여름", {{0, u"ab;cd"}}),
         u"단어 1에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)",
         {}},
        {"separator in the answer",
         words(u"여;름", {}),
         u"정답에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)",
         {}},
        {"LF in the last word",
         words(u"여름", {{7, u"땀\n"}}),
         u"단어 8에 쓸 수 없는 글자가 있습니다: 줄바꿈",
         {}},
        {"CR LF and separator together",
         words(u"여름", {{2, u"a;\r\nb"}}),
         u"단어 3에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론), 줄바꿈",
         {}},
        {"the first such field is named",
         words(u"여름", {{1, u"\r"}, {4, u";"}}),
         u"단어 2에 쓸 수 없는 글자가 있습니다: 줄바꿈",
         {}},
        {"outside code page 949, with a separator",
         words(u"a😀;é", {}),
         u"정답에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론), \"😀\", \"é\"",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageTable table = tableOf(numbered("e", kEntryCount));
        FakeFile file(numbered("e", kStageCount));
        const SaveResult result = saveStage(table, 2, c.stage, {}, file.access());
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.ok, c.message.empty());
        if (c.message.empty()) {
            // In the saved case the answer keeps its spaces, while the words are trimmed as
            // joinStageLine does.
            EXPECT_EQ(table.text(2), c.line);
        } else {
            EXPECT_TRUE(file.calls.empty());
            EXPECT_EQ(entries(table), numbered("e", kEntryCount));
        }
    }
}

// failureReason gives a fixed Korean reason for each tk::FileProblem and adds the system text only
// for Other, and only when that text is not empty. saveStage puts kNotSaved in front of the
// reason.
TEST(SaveStage, EachKindOfFailureIsReportedInKorean) {
    struct Case {
        tk::FileProblem problem;
        const char16_t* systemText;
        const char16_t* reason;
    };
    const Case cases[] = {
        {tk::FileProblem::NoSpace, u"No space left on device", u"디스크 공간이 부족합니다"},
        {tk::FileProblem::PermissionDenied, u"Permission denied", u"파일에 쓸 권한이 없습니다"},
        {tk::FileProblem::ReadOnlyFileSystem, u"Read-only file system",
         u"읽기 전용 파일 시스템입니다"},
        {tk::FileProblem::FolderInTheWay, u"Is a directory", u"같은 이름의 폴더가 있습니다"},
        {tk::FileProblem::NameTooLong, u"File name too long", u"파일 이름이 너무 깁니다"},
        {tk::FileProblem::ReadOnlyFile, u"", u"읽기 전용 파일입니다"},
        {tk::FileProblem::NotAFile, u"", u"같은 이름의 특수 파일이 있습니다"},
        // Only a failure without a kind of its own shows the system's text.
        {tk::FileProblem::Other, u"Input/output error", u"알 수 없는 오류 (Input/output error)"},
        {tk::FileProblem::Other, u"", u"알 수 없는 오류"},
    };
    for (const Case& c : cases) {
        // PrintToString makes the UTF-16 reason readable in the trace.
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.reason)));
        const tk::FileError error{c.problem, c.systemText};
        EXPECT_EQ(failureReason(error), c.reason);
        StageTable table = tableOf(numbered("mine", kEntryCount));
        FakeFile file(numbered("disk", kStageCount));
        file.writeFails = error;
        // Index 9 is the last stage line, so a failure there still leaves the earlier entries to
        // check.
        const SaveResult result = saveStage(table, 9, u"새 줄;", {}, file.access());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, std::u16string(kNotSaved) + c.reason);
        // The edit stays in the table; the other entries are not replaced by what was read.
        EXPECT_EQ(table.text(9), u"새 줄;");
        EXPECT_EQ(table.raw(0), "mine0");
    }
}

// Failing at lock or at read stops before replace, as the recorded calls show. The message has the
// same form as for a write failure, and the edit stays in the table.
TEST(SaveStage, ALockOrReadThatFailsWritesNothingAndKeepsTheEdit) {
    const tk::FileError error{tk::FileProblem::Other, u"Input/output error"};
    struct Case {
        const char* name;
        std::function<void(FakeFile&)> fail;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"lock", [&](FakeFile& f) { f.lockFails = error; }, {"lock"}},
        // Lines cut short by a read error would lose the rest of the file if written back.
        {"read", [&](FakeFile& f) { f.readFails = error; }, {"lock", "read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageTable table = tableOf(numbered("mine", kEntryCount));
        // The single line on disk is never written anywhere, because neither case reaches replace.
        FakeFile file({"half"});
        c.fail(file);
        const SaveResult result = saveStage(table, 4, u"x", {}, file.access());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message,
                  std::u16string(kNotSaved) + u"알 수 없는 오류 (Input/output error)");
        EXPECT_EQ(file.calls, c.calls);
        EXPECT_EQ(table.raw(4), "x");
        EXPECT_EQ(table.raw(0), "mine0");
    }
}

// Indexes outside 0..9 throw instead of returning a failed result. Entry 10 exists in the table,
// but 10 is still refused here, with no file call and no table change.
TEST(SaveStage, EditIndexOutside0To9IsAnErrorBeforeAnythingHappens) {
    for (int index : {-1, 10, 11}) {
        StageTable table = tableOf(numbered("e", kEntryCount));
        FakeFile file;
        EXPECT_THROW(saveStage(table, index, u"x", {}, file.access()), tk::RuntimeError) << index;
        EXPECT_TRUE(file.calls.empty());
        EXPECT_EQ(entries(table), numbered("e", kEntryCount));
    }
}

class SaveToDisk : public testing::Test {
  protected:
    std::filesystem::path path() const { return dir_ / "FF.wpx"; }
    // Loads the current file into a fresh table, the way a starting game would.
    StageTable loaded() const {
        StageTable table;
        loadStageFile(path(), table);
        return table;
    }
    TempFolder dir_;
};

TEST_F(SaveToDisk, ASavedFileReadsBackAsTheTable) {
    writeBytes(path(), "e0\r\ne1\r\ne2\r\ne3\r\n\x80 odd\r\ne5\r\ne6\r\ne7\r\ne8\r\ne9\r\ne10\r\n");
    StageTable table = loaded();
    const std::u16string line = joinStageLine(u" 사과 ", {u" 빨강 ", u"똠"});
    ASSERT_TRUE(saveStage(table, 0, line, path()).ok);

    const StageTable reread = loaded();
    for (int i = 0; i < kStageCount; ++i) EXPECT_EQ(reread.raw(i), table.raw(i)) << i;
    EXPECT_TRUE(reread.raw(10).empty());
    EXPECT_EQ(reread.raw(4), "\x80 odd");
    EXPECT_EQ(reread.text(0), u" 사과 ;빨강;똠;;;;;;;");
    EXPECT_EQ(dir_.names(), std::set<std::string>{"FF.wpx"});
}

TEST_F(SaveToDisk, AMissingFileIsCreated) {
    StageTable table;
    ASSERT_TRUE(saveStage(table, 1, u"둘", path()).ok);
    EXPECT_EQ(readBytes(path()), "\r\n\xB5\xD1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(dir_.names(), std::set<std::string>{"FF.wpx"});
}

// Two copies of the game started on one file: each saves a different stage.
TEST_F(SaveToDisk, TwoTablesOnOneFileKeepBothEditsInEitherOrder) {
    for (bool firstSavesFirst : {true, false}) {
        SCOPED_TRACE(firstSavesFirst ? "first, then second" : "second, then first");
        writeBytes(path(), "s0\r\ns1\r\ns2\r\ns3\r\n");
        StageTable first = loaded();
        StageTable second = loaded();
        auto saveFirst = [&] { return saveStage(first, 1, u"first", path()).ok; };
        auto saveSecond = [&] { return saveStage(second, 2, u"second", path()).ok; };
        if (firstSavesFirst) {
            ASSERT_TRUE(saveFirst());
            ASSERT_TRUE(saveSecond());
        } else {
            ASSERT_TRUE(saveSecond());
            ASSERT_TRUE(saveFirst());
        }
        EXPECT_EQ(readBytes(path()), "s0\r\nfirst\r\nsecond\r\ns3\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        // The one that saved last shows the other's edit too.
        const StageTable& last = firstSavesFirst ? second : first;
        EXPECT_EQ(last.raw(1), "first");
        EXPECT_EQ(last.raw(2), "second");
    }
}

TEST_F(SaveToDisk, ALineChangedOnDiskBySomeoneElseIsKept) {
    writeBytes(path(), "a\r\nb\r\nc\r\n");
    StageTable table = loaded();
    // A text editor changes the third line while the game runs.
    writeBytes(path(), "a\r\nb\r\nfrom the editor\r\n");
    // The save rereads the file, so the line changed after loading is written back, and the table
    // takes it too.
    ASSERT_TRUE(saveStage(table, 0, u"new", path()).ok);
    EXPECT_EQ(readBytes(path()), "new\r\nb\r\nfrom the editor\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(table.raw(2), "from the editor");
}

TEST_F(SaveToDisk, FailuresLeaveEverythingAsItWasAndSayWhyInKorean) {
    const std::string longName(300, 'n');
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::filesystem::path target;
        std::u16string reason;  // empty: any reason
    };
    // The missing-folder case accepts any reason after the prefix. The last check confirms that
    // the save did not create that folder.
    const Case cases[] = {
        {"a folder named FF.wpx", [&] { std::filesystem::create_directory(path()); }, path(),
         u"같은 이름의 폴더가 있습니다"},
        {"a name too long", [] {}, dir_ / longName, u"파일 이름이 너무 깁니다"},
        {"a folder that does not exist", [] {}, dir_ / "none" / "FF.wpx", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::set<std::string> before = dir_.names();
        StageTable table;
        const SaveResult result = saveStage(table, 0, u"새", c.target);
        EXPECT_FALSE(result.ok);
        if (c.reason.empty()) {
            EXPECT_EQ(result.message.substr(0, kNotSaved.size()), kNotSaved);
        } else {
            EXPECT_EQ(result.message, std::u16string(kNotSaved) + c.reason);
        }
        EXPECT_EQ(table.text(0), u"새");
        EXPECT_EQ(dir_.names(), before);
        // Removes the folder made for the first case, so it does not change the before listing of
        // the later cases.
        std::filesystem::remove_all(path());
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none"));
}

// Holds the stage file's lock through another open file, as another copy of the game would.
class HeldLock {
  public:
    // The lock stays held as long as lock_ keeps it. release drops it by assigning a default
    // FileLock.
    explicit HeldLock(const std::filesystem::path& file) : lock_(tk::lockFile(file)) {}
    bool held() const { return lock_.ok() && lock_.value().held(); }
    void release() { lock_ = tk::FileLock(); }

  private:
    tk::FileResult<tk::FileLock> lock_;
};

// The save blocks while the other lock is held: it is still running after kShouldStillWait and
// ends once the lock is released. Without a file, the waiting save then creates the file itself.
TEST_F(SaveToDisk, ASaveWaitsWhileAnotherHoldsTheLock) {
    for (bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists ? "file exists" : "no file yet");
        std::filesystem::remove(path());
        if (fileExists) writeBytes(path(), "a\r\n");
        HeldLock other(path());
        ASSERT_TRUE(other.held());
        // Locking a missing file must not create it.
        EXPECT_EQ(std::filesystem::exists(path()), fileExists);

        StageTable table;
        auto save =
            std::async(std::launch::async, [&] { return saveStage(table, 1, u"b", path()); });
        EXPECT_EQ(save.wait_for(kShouldStillWait), std::future_status::timeout);
        other.release();
        ASSERT_EQ(save.wait_for(kMustHaveFinished), std::future_status::ready);
        EXPECT_TRUE(save.get().ok);
        const std::string firstLine = fileExists ? "a" : "";
        EXPECT_EQ(readBytes(path()), firstLine + "\r\nb\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    }
}

// A point where a save stops, tells the test it got there, and waits to be let go.
class Gate {
  public:
    // Signals that the gate was reached, then blocks until open. The promise can be set only once,
    // so a gate can be passed only once.
    void pass() {
        reached_.set_value();
        go_.wait();
    }
    void waitUntilReached() { reachedSignal_.wait(); }
    void open() { open_.set_value(); }

  private:
    std::promise<void> reached_;
    std::future<void> reachedSignal_ = reached_.get_future();
    std::promise<void> open_;
    std::shared_future<void> go_ = open_.get_future().share();
};

// The real file operations, with a stop before and after the file is replaced.
StageFileAccess pausedAround(Gate& beforeWrite, Gate& afterWrite) {
    // Only replace is set, and the gates are captured by reference, so they must outlive the save.
    StageFileAccess access;
    access.replace = [&](const std::filesystem::path& file, std::string_view bytes) {
        beforeWrite.pass();
        tk::FileStatus status = tk::replaceFile(file, bytes);
        afterWrite.pass();
        return status;
    };
    return access;
}

// A second save starts while the first holds the lock and is about to write:
// it waits, then reads what the first wrote, so neither edit is lost, also when
// the first one creates the file.
TEST_F(SaveToDisk, ASaveThatWaitedBuildsOnTheOneBeforeIt) {
    for (bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists ? "file exists" : "no file yet");
        std::filesystem::remove(path());
        if (fileExists) writeBytes(path(), "a\r\n");
        Gate beforeWrite;
        Gate afterWrite;
        // afterWrite opens at once, so only beforeWrite pauses the first save.
        afterWrite.open();
        StageTable first;
        StageTable second;
        auto firstSave = std::async(std::launch::async, [&] {
            return saveStage(first, 1, u"b", path(), pausedAround(beforeWrite, afterWrite));
        });
        // The first save is now in replace, holding the lock after reading the file, so the second
        // save must block on the lock.
        beforeWrite.waitUntilReached();
        auto secondSave =
            std::async(std::launch::async, [&] { return saveStage(second, 2, u"c", path()); });
        EXPECT_EQ(secondSave.wait_for(kShouldStillWait), std::future_status::timeout);
        beforeWrite.open();
        ASSERT_EQ(firstSave.wait_for(kMustHaveFinished), std::future_status::ready);
        ASSERT_EQ(secondSave.wait_for(kMustHaveFinished), std::future_status::ready);
        EXPECT_TRUE(firstSave.get().ok);
        EXPECT_TRUE(secondSave.get().ok);
        const std::string firstLine = fileExists ? "a" : "";
        EXPECT_EQ(readBytes(path()), firstLine + "\r\nb\r\nc\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        // The second save reread the file, so its table shows the first save's edit as well.
        EXPECT_EQ(second.raw(1), "b");
        EXPECT_EQ(dir_.names(), std::set<std::string>{"FF.wpx"});
    }
}

// A lock holds an open file, not a name. B waits on the file A then replaces;
// C locks A's new file and starts writing. When A lets go, B must wait for C,
// whose file it has to build on, instead of going ahead on the replaced one.
TEST_F(SaveToDisk, ASaveThatWaitedOnAReplacedFileLocksItsSuccessor) {
    writeBytes(path(), "a\r\n");
    Gate aBeforeWrite;
    Gate aAfterWrite;
    Gate cBeforeWrite;
    Gate cAfterWrite;
    cAfterWrite.open();
    StageTable a;
    StageTable b;
    StageTable c;
    auto aSave = std::async(std::launch::async, [&] {
        return saveStage(a, 1, u"A", path(), pausedAround(aBeforeWrite, aAfterWrite));
    });
    aBeforeWrite.waitUntilReached();
    auto bSave = std::async(std::launch::async, [&] { return saveStage(b, 2, u"B", path()); });
    // B has opened the file and waits for its lock.
    EXPECT_EQ(bSave.wait_for(kShouldStillWait), std::future_status::timeout);
    aBeforeWrite.open();
    // A has written its new file but still holds its lock on the old one.
    aAfterWrite.waitUntilReached();
    auto cSave = std::async(std::launch::async, [&] {
        return saveStage(c, 3, u"C", path(), pausedAround(cBeforeWrite, cAfterWrite));
    });
    // C has locked the new file and is paused before writing it.
    cBeforeWrite.waitUntilReached();
    aAfterWrite.open();
    ASSERT_EQ(aSave.wait_for(kMustHaveFinished), std::future_status::ready);
    // A has finished, yet B still waits. B must notice that the file it locked was replaced, and
    // lock C's file instead of writing on the old one.
    EXPECT_EQ(bSave.wait_for(kShouldStillWait), std::future_status::timeout);
    cBeforeWrite.open();
    for (auto* save : {&aSave, &bSave, &cSave}) {
        ASSERT_EQ(save->wait_for(kMustHaveFinished), std::future_status::ready);
        EXPECT_TRUE(save->get().ok);
    }
    // Each save built on the one before it, so all three edits are there.
    EXPECT_EQ(readBytes(path()), "a\r\nA\r\nB\r\nC\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(SaveToDisk, AFailedSaveOfAMissingFileLeavesNoFile) {
    StageFileAccess failing;
    // The lock and read stay real, and only the replace fails.
    failing.replace = [](const std::filesystem::path&, std::string_view) -> tk::FileStatus {
        return tk::FileError{tk::FileProblem::NoSpace, u""};
    };
    StageTable table;
    EXPECT_FALSE(saveStage(table, 0, u"x", path(), failing).ok);
    // A failed first save leaves the folder empty: it holds neither the stage file nor any
    // temporary file.
    EXPECT_TRUE(dir_.names().empty());
}

}  // namespace
}  // namespace stagefile
