// Lessons from spreadsheet files: what Excel and Google Sheets write in their
// CSV and text forms, the checks on each cell, and the stage file made from them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/cp949.h"
#include "data/lesson_sheet.h"
#include "temp_folder.h"
#include "toolkit/text.h"

namespace stagefile {
namespace {

using stagefile_test::readBytes;
using stagefile_test::TempFolder;
using stagefile_test::writeBytes;

std::string utf8(std::u16string_view text) { return tk::toUtf8(text); }

// Flags case text the code page cannot hold with a non-fatal EXPECT and still returns whatever
// bytes encodeCp949 produced, which the strict tests expect to be empty on failure.
std::string cp949(std::u16string_view text) {
    Cp949Encoding encoded = encodeCp949(text);
    EXPECT_TRUE(encoded.ok());
    return encoded.bytes;
}

// Builds UTF-16 little-endian bytes behind the FF FE byte order mark, low byte first for each code
// unit; for example, 가 (U+AC00) gives 00 AC, and a surrogate pair passes through as two separate
// units.
std::string utf16le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

// The first stage's answer and words, as "answer|w1|...|w8".
std::u16string firstStage(const SheetLesson& lesson) {
    // Reads stages[0] without a size check; each word gets its own '|' even when empty, so an
    // answer with one word gives "똠|힣|||||||", with eight separators for eight words.
    std::u16string joined = lesson.stages[0].answer;
    for (const std::u16string& word : lesson.stages[0].words) joined += u"|" + word;
    return joined;
}

// CRLF, LF and a lone CR each end a row, and quotes let a cell hold the delimiter, doubled quotes
// and line breaks. A final line end adds no empty row, while empty text gives no rows at all.
TEST(LessonSheet, SplitsCellsByTheQuotingRules) {
    struct Case {
        const char* name;
        std::u16string text;
        char16_t delimiter;
        SheetRows rows;
    };
    // Two commas give three empty cells, so a row of nothing but delimiters still yields cells
    // here; dropping such rows happens later.
    const Case cases[] = {
        {"plain", u"a,b\r\nc,d\r\n", u',', {{u"a", u"b"}, {u"c", u"d"}}},
        {"LF and lone CR ends", u"a\nb\rc", u',', {{u"a"}, {u"b"}, {u"c"}}},
        {"quoted comma, quote and line break",
         u"\"a,b\",\"say \"\"hi\"\"\",\"x\r\ny\"",
         u',',
         {{u"a,b", u"say \"hi\"", u"x\r\ny"}}},
        {"empty cells kept", u",,\r\n", u',', {{u"", u"", u""}}},
        {"tab-separated with a comma inside", u"a,b\tc\r\n", u'\t', {{u"a,b", u"c"}}},
        {"empty text", u"", u',', {}},
    };
    for (const Case& c : cases) {
        // Labels any failure in this iteration with the case name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitDelimited(c.text, c.delimiter), c.rows);
    }
}

// The same nine-cell row, saved in each form a spreadsheet may write, must give the same first
// stage: the byte order mark or its absence, code page 949 and UTF-16 with tabs are all
// recognised, a header row is skipped and quotes are undone.
TEST(LessonSheet, ReadsWhatSpreadsheetsWrite) {
    const std::u16string row = u"여름,수박,매미,선풍기,장마,방학,아이스크림,땀,바다";
    const std::u16string expected = u"여름|수박|매미|선풍기|장마|방학|아이스크림|땀|바다";
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string first;
    };
    const Case cases[] = {
        {"UTF-8 with a BOM (Excel's CSV UTF-8)", "\xEF\xBB\xBF" + utf8(row + u"\r\n"), expected},
        {"UTF-8 without a BOM", utf8(row + u"\n"), expected},
        {"code page 949 (Korean Excel's CSV)", cp949(row + u"\r\n"), expected},
        {"code page 949 with its extended syllables", cp949(u"똠,힣\r\n"), u"똠|힣|||||||"},
        {"UTF-16 text with tabs (Excel's Unicode text)",
         utf16le(u"여름\t수박\t매미\t선풍기\t장마\t방학\t아이스크림\t땀\t바다\r\n"), expected},
        {"a header row", utf8(u"정답,단어1,단어2,단어3,단어4,단어5,단어6,단어7,단어8\r\n" + row),
         expected},
        {"a quote inside a quoted cell", utf8(u"\"여름\",\"수\"\"박\"\r\n"), u"여름|수\"박|||||||"},
        {"spaces stay until the line is joined", utf8(u" 여름 , 수박 \r\n"),
         u" 여름 | 수박 |||||||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetReading reading = readLessonSheet(c.bytes);
        // On failure, prints the reader's error converted to UTF-8.
        ASSERT_TRUE(reading.lesson) << tk::toUtf8(reading.error);
        EXPECT_EQ(firstStage(*reading.lesson), c.first);
        // None of these inputs reach past the lesson, so no notes are expected.
        EXPECT_TRUE(reading.lesson->notes.empty());
    }
}

TEST(LessonSheet, RowsAndCellsBeyondTheLessonAreNotedMissingOnesAreEmpty) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> notes;
        int emptyFrom;  // the first stage left empty
    };
    std::u16string twelve;
    // Twelve one-cell rows: the first ten fill every stage, so emptyFrom is 10, and the note
    // counts the 2 rows left out.
    for (int i = 1; i <= 12; ++i) twelve += u"답" + tk::fromUtf8(std::to_string(i)) + u"\r\n";
    const Case cases[] = {
        {"three rows", u"가\r\n나\r\n다\r\n", {}, 3},
        {"empty rows at the end are no rows", u"가\r\n,,,\r\n\r\n", {}, 1},
        {"twelve rows", twelve, {u"열 번째 문제 뒤의 2줄은 넣지 않았습니다"}, 10},
        {"cells past the ninth column",
         u"가,1,2,3,4,5,6,7,8,비고,메모\r\n나,,,,,,,,,,\r\n",
         {u"I열 뒤의 칸 2개는 넣지 않았습니다"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetReading reading = readLessonSheet(utf8(c.text));
        ASSERT_TRUE(reading.lesson);
        EXPECT_EQ(reading.lesson->notes, c.notes);
        // Answers before emptyFrom must be filled; answers from it onward must be empty.
        for (int i = 0; i < kStageCount; ++i) {
            EXPECT_EQ(reading.lesson->stages[std::size_t(i)].answer.empty(), i >= c.emptyFrom) << i;
        }
    }
}

// Any refused cell gives no lesson and an error with its 1-based row and lettered column as
// counted in the file, header included, which is why the quoted line break is reported in row 4.
// Semicolons and line breaks are the stage file's own separators, and characters outside code page
// 949 or bytes decoded to U+FFFD are refused as well.
TEST(LessonSheet, ACellTheStageFileCannotHoldOpensNothingAndIsNamed) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string error;
    };
    const Case cases[] = {
        {"a semicolon", utf8(u"가,나\r\n다,ab;cd\r\n"),
         u"2행 B열에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)"},
        {"a line break in a quoted cell, below a header",
         utf8(u"정답,단어1\r\n가,나\r\n다,라\r\n마,바,\"사\r\n아\"\r\n"),
         u"4행 C열에 쓸 수 없는 글자가 있습니다: 줄바꿈"},
        {"outside code page 949", utf8(u"가,나,다,라,마,바,사,아,😀\r\n"),
         u"1행 I열에 쓸 수 없는 글자가 있습니다: \"😀\""},
        {"bytes neither UTF-8 nor code page 949", "\x80,a\r\n",
         u"1행 A열에 쓸 수 없는 글자가 있습니다: \"\uFFFD\""},
        {"too large", std::string(kMaxSheetBytes + 1, 'a'), u"파일이 너무 큽니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetReading reading = readLessonSheet(c.bytes);
        EXPECT_FALSE(reading.lesson);
        EXPECT_EQ(reading.error, c.error);
    }
    // A row past the tenth is not part of the lesson, so nothing in it is checked.
    std::u16string eleven;
    // Ten rows fill the lesson, so the semicolon in the eleventh row is dropped before any check,
    // and reading succeeds.
    for (int i = 0; i < 10; ++i) eleven += u"가\r\n";
    EXPECT_TRUE(readLessonSheet(utf8(eleven + u"a;b\r\n")).lesson);
}

TEST(LessonSheet, TheStageFileIsWhatTheEditorWouldSave) {
    // Spaces around " 수박 " are trimmed when the line is joined, and the blank second row becomes
    // an empty stage rather than being skipped.
    const SheetReading reading = readLessonSheet(utf8(u"여름, 수박 ,매미\r\n\r\n똠,힣\r\n"));
    ASSERT_TRUE(reading.lesson);
    // Each stage becomes one code page 949 line of ten semicolon-separated fields ending in CRLF;
    // stages without rows are written as nine semicolons.
    std::string expected = cp949(u"여름;수박;매미;;;;;;;\r\n;;;;;;;;;\r\n똠;힣;;;;;;;;\r\n");
    for (int i = 3; i < kStageCount; ++i) expected += ";;;;;;;;;\r\n";
    EXPECT_EQ(lessonFileBytes(*reading.lesson), expected);
}

// A sheet written by lessonSheetBytes is UTF-8 with a byte order mark and a header row; reading it
// back must give the same stage file that the table would save.
TEST(LessonSheet, ASavedSheetOpensBackIntoTheSameStageFile) {
    StageTable table;
    ASSERT_TRUE(table.setText(0, u"여름;수박;\"따옴표\";쉼,표;;;;;;"));
    ASSERT_TRUE(table.setText(3, u"똠;힣;;;;;;;;"));
    ASSERT_TRUE(table.setText(9, u"짧은 줄"));  // fewer fields than a stage has
    const std::string sheet = lessonSheetBytes(table);
    EXPECT_TRUE(sheet.starts_with("\xEF\xBB\xBF" + utf8(u"정답,단어1,단어2,")));
    // A cell holding quotes has them doubled inside a quoted cell, and "쉼,표", one stage field, is
    // quoted for its comma.
    EXPECT_NE(sheet.find(utf8(u"여름,수박,\"\"\"따옴표\"\"\",\"쉼,표\",,,,,\r\n")),
              std::string::npos);
    const SheetReading reading = readLessonSheet(sheet);
    ASSERT_TRUE(reading.lesson);
    StageTable back;
    for (int i = 0; i < kStageCount; ++i) {
        if (i == 9) continue;
        // A lesson read from a sheet always writes every field, so stages that were empty are
        // expected as nine semicolons; the rest are copied raw.
        back.setRaw(i, table.raw(i).empty() ? std::string(9, ';') : table.raw(i));
    }
    // The short stage comes back padded out to ten fields.
    back.setRaw(9, cp949(u"짧은 줄;;;;;;;;;"));
    EXPECT_EQ(lessonFileBytes(*reading.lesson), stageFileBytes(back));
}

// Only the first row's cells are kept, split by tabs with quotes honoured; laterRows counts the
// rows after it, and a final line end does not count as a row.
TEST(LessonSheet, PastedRowsGiveTheFirstRowsCells) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> cells;
        int laterRows;
    };
    const Case cases[] = {
        {"one row with Excel's line end", u"여름\t수박\t매미\r\n", {u"여름", u"수박", u"매미"}, 0},
        {"two rows", u"a\tb\r\nc\td\r\n", {u"a", u"b"}, 1},
        {"a quoted cell holding a tab", u"\"a\tb\"\tc", {u"a\tb", u"c"}, 0},
        {"plain text", u"사과", {u"사과"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PastedCells pasted = pastedCells(c.text);
        EXPECT_EQ(pasted.cells, c.cells);
        EXPECT_EQ(pasted.laterRows, c.laterRows);
    }
}

// Extensions match without regard to case: csv, tsv and txt open both as sheets and as lessons,
// wpx only as a lesson, and a bare "csv" with no dot matches nothing.
TEST(LessonSheet, FileNameExtensionsThatOpenAsSheetsOrLessons) {
    struct Case {
        std::u16string name;
        bool sheet;
        bool lesson;
    };
    const Case cases[] = {
        {u"a.csv", true, true},    {u"b.TSV", true, true},      {u"봄.Txt", true, true},
        {u"FF.wpx", false, true},  {u"FF.WPX", false, true},    {u"csv", false, false},
        {u"a.xlsx", false, false}, {u"사진.jpg", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isLessonSheet(c.name), c.sheet) << tk::toUtf8(c.name);
        EXPECT_EQ(isLessonFile(c.name), c.lesson) << tk::toUtf8(c.name);
    }
}

// Each test gets a fresh temporary folder; the user data folder lies inside it, so a fallback
// write stays within the test's folder.
class ImportLesson : public testing::Test {
  protected:
    std::filesystem::path sheet() const { return dir_.path() / u"봄.csv"; }
    std::filesystem::path userFolder() const { return dir_.path() / "user" / "skyjump"; }
    LessonImportSystem system() const {
        LessonImportSystem s;
        s.userDataFolder = [this] { return userFolder(); };
        return s;
    }
    TempFolder dir_;
};

// The lesson takes the sheet's name with .wpx in the same folder; a second import finds that name
// taken, writes to " (2)" instead and names it in a message.
TEST_F(ImportLesson, MakesTheLessonBesideTheSheetAtTheNextFreeName) {
    writeBytes(sheet(), utf8(u"봄,새싹\r\n"));
    // The single row fills stage 0, padded to ten fields; every other stage is nine semicolons.
    const std::string lesson = cp949(u"봄;새싹;;;;;;;;\r\n") + [] {
        std::string rest;
        for (int i = 1; i < kStageCount; ++i) rest += ";;;;;;;;;\r\n";
        return rest;
    }();

    const LessonImport first = importLessonSheet(sheet(), system());
    ASSERT_TRUE(first.stageFile);
    EXPECT_EQ(*first.stageFile, dir_.path() / u"봄.wpx");
    EXPECT_TRUE(first.messages.empty());
    EXPECT_EQ(readBytes(*first.stageFile), lesson);

    const LessonImport second = importLessonSheet(sheet(), system());
    ASSERT_TRUE(second.stageFile);
    EXPECT_EQ(*second.stageFile, dir_.path() / u"봄 (2).wpx");
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0],
              u"같은 이름의 파일이 있어 수업 파일을 다음 이름으로 만들었습니다: 봄 (2).wpx");
    EXPECT_EQ(readBytes(dir_.path() / u"봄.wpx"), lesson);  // the first one untouched
}

TEST_F(ImportLesson, AFolderThatCannotBeWrittenSendsTheLessonToTheUsersFolder) {
    writeBytes(sheet(), utf8(u"봄\r\n"));
    LessonImportSystem s = system();
    // Keeps the default writer so that the wrapper can pass through writes outside the sheet's
    // folder.
    const auto real = s.writeNew;
    // Fails only in the sheet's folder, so the import has to retry in the user data folder and
    // give the full new path in its message.
    s.writeNew = [&](const std::filesystem::path& file, std::string_view bytes) -> tk::FileStatus {
        if (file.parent_path() == dir_.path()) {
            return tk::FileError{tk::FileProblem::ReadOnlyFileSystem, {}};
        }
        return real(file, bytes);
    };
    const LessonImport result = importLessonSheet(sheet(), s);
    ASSERT_TRUE(result.stageFile);
    EXPECT_EQ(*result.stageFile, userFolder() / u"봄.wpx");
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_NE(result.messages[0].find(result.stageFile->u16string()), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / u"봄.wpx"));
}

// A refused cell gets the sheet's file name put before the reader's error and leaves no stage
// file; a sheet that cannot be read is reported in the same form.
TEST_F(ImportLesson, ASheetWithAnErrorOrNoFileMakesNothing) {
    writeBytes(sheet(), utf8(u"봄;여름\r\n"));
    const LessonImport bad = importLessonSheet(sheet(), system());
    EXPECT_FALSE(bad.stageFile);
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0], u"봄.csv: 1행 A열에 쓸 수 없는 글자가 있습니다: \";\"(세미콜론)");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / u"봄.wpx"));

    const LessonImport missing = importLessonSheet(dir_.path() / u"없음.csv", system());
    EXPECT_FALSE(missing.stageFile);
    EXPECT_EQ(missing.messages, std::vector<std::u16string>{u"없음.csv: 파일을 읽을 수 없습니다"});
}

}  // namespace
}  // namespace stagefile
