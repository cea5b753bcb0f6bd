/*
 * Checks the stage-line helpers. splitStageLine cuts a UTF-16 line at each ASCII semicolon into
 * pieces, stageField reads one piece by index and gives no value for an absent one, and
 * joinStageLine builds a line from an answer and kWordCount words. A round-trip test shows that a
 * separator typed into the answer shifts the later fields when the line is split again. StageTable
 * is then tested for its index range, which each accessor enforces by throwing, and for the
 * conversion between stored bytes and text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/stage_file.h"

namespace stagefile {
namespace {

using Pieces = std::vector<std::u16string>;

// One splitting case. name labels the generated test, line is the input, and pieces is the exact
// expected result, empty pieces included.
struct SplitCase {
    const char* name;
    std::u16string line;
    Pieces pieces;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitStageLine : public testing::TestWithParam<SplitCase> {};

// In these cases a line with n separators gives n + 1 pieces, except the empty line, which gives
// no pieces rather than one empty piece. Spaces around a piece are never removed.
TEST_P(SplitStageLine, CutsAtEverySeparatorWithoutTrimming) {
    EXPECT_EQ(splitStageLine(GetParam().line), GetParam().pieces);
}

// Each instance is named after its case, so the test list shows EmptyMiddle and the others instead
// of index numbers. MoreThanTenFields shows that splitting has no cap on the number of pieces.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitStageLine,
    testing::Values(
        SplitCase{"EmptyGivesNoPieces", u"", {}}, SplitCase{"SeparatorAlone", u";", {u"", u""}},
        SplitCase{"EmptyMiddle", u"a;;b", {u"a", u"", u"b"}},
        SplitCase{"NoSeparator", u" 사과 ", {u" 사과 "}},
        SplitCase{
            "SavedForm", u"사과;빨강;;;;;;;;", {u"사과", u"빨강", {}, {}, {}, {}, {}, {}, {}, {}}},
        SplitCase{"MoreThanTenFields",
                  u"0;1;2;3;4;5;6;7;8;9;10;11",
                  {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11"}},
        // Only the ASCII semicolon separates; the full-width one is text.
        SplitCase{"FullWidthSemicolonIsText", u"a；b; c", {u"a；b", u" c"}},
        SplitCase{"LfStaysInPiece", u"a\nb;c", {u"a\nb", u"c"}}),
    [](const auto& info) { return info.param.name; });

// For a piece that exists but is empty, stageField returns an empty string. For an index past the
// pieces or a negative index it returns nullopt. "답;" splits into two pieces, so field 1 is u""
// while fields 2, 8 and -1 have no value.
TEST(StageField, MissingFieldsHaveNoValueAndEmptyOnesAreEmpty) {
    const Pieces none = splitStageLine(u"");
    const Pieces two = splitStageLine(u"답;");
    // The case points at one of the two split results, so both are split only once and shared by
    // the cases.
    struct Case {
        const Pieces* pieces;
        int field;
        std::optional<std::u16string> expected;
    };
    const Case cases[] = {
        {&none, 0, std::nullopt}, {&two, 0, u"답"},        {&two, 1, u""},
        {&two, 2, std::nullopt},  {&two, 8, std::nullopt}, {&two, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stageField(*c.pieces, c.field), c.expected) << "field " << c.field;
    }
}

// A brace list with fewer words than kWordCount leaves the remaining words empty. Those empty
// words still take their separators in the expected line.
struct JoinCase {
    const char* name;
    std::u16string answer;
    std::array<std::u16string, kWordCount> words;
    std::u16string line;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinStageLine : public testing::TestWithParam<JoinCase> {};

// The answer is stored exactly as typed. Each word loses only its leading and trailing U+0020, so
// a word of spaces alone, like "   " in WordsTrimmed, becomes an empty field.
TEST_P(JoinStageLine, KeepsTheAnswerAndTrimsSpacesAroundWords) {
    EXPECT_EQ(joinStageLine(GetParam().answer, GetParam().words), GetParam().line);
}

// SeparatorTypedIsKept shows that joinStageLine neither escapes nor removes a semicolon inside the
// answer or a word. The next test shows what that does to the fields.
INSTANTIATE_TEST_SUITE_P(
    Stages, JoinStageLine,
    testing::Values(JoinCase{"AllEmpty", {}, {}, u";;;;;;;;;"},
                    JoinCase{"AnswerKeepsSpaces", u"  사과 ", {}, u"  사과 ;;;;;;;;;"},
                    JoinCase{"WordsTrimmed",
                             u"사과",
                             {u"  빨강  ", u"나무 열매", u"   "},
                             u"사과;빨강;나무 열매;;;;;;;"},
                    // Only U+0020 is trimmed: tabs, full-width and no-break spaces stay.
                    JoinCase{"OtherWhitespaceStays",
                             u"a",
                             {u"\tb\t", u"\u3000c\u3000", u"\u00A0d "},
                             u"a;\tb\t;\u3000c\u3000;\u00A0d;;;;;;"},
                    JoinCase{"SeparatorTypedIsKept", u"a;b", {u"c;d"}, u"a;b;c;d;;;;;;;;"}),
    [](const auto& info) { return info.param.name; });

// The extra separator inside "사;과" makes eleven pieces. The answer is split across fields 0 and 1,
// and the first word moves from field 1 to field 2.
TEST(JoinStageLine, SeparatorInAnswerShiftsFieldsWhenSplitAgain) {
    const Pieces pieces = splitStageLine(joinStageLine(u"사;과", {u"w1", u"w2"}));
    EXPECT_EQ(stageField(pieces, 0), u"사");
    EXPECT_EQ(stageField(pieces, 1), u"과");
    EXPECT_EQ(stageField(pieces, 2), u"w1");
    EXPECT_EQ(pieces.size(), 11u);
}

// raw, setRaw, setText and text all throw tk::RuntimeError for -1, 11 and a large index. The final
// check shows that 10 is still an accepted entry.
TEST(StageTable, EveryIndexOutside0To10IsAnError) {
    StageTable table;
    for (int index : {-1, 11, 32767}) {
        EXPECT_THROW((void)table.raw(index), tk::RuntimeError) << index;
        EXPECT_THROW(table.setRaw(index, "x"), tk::RuntimeError) << index;
        EXPECT_THROW((void)table.setText(index, u"x"), tk::RuntimeError) << index;
        EXPECT_THROW((void)table.text(index), tk::RuntimeError) << index;
    }
    EXPECT_NO_THROW(table.setRaw(10, "x"));
}

// text decodes the stored bytes, and an undecodable sequence becomes U+FFFD. setText encodes its
// text and returns false when a character has no stored form. In that case the entry keeps the
// bytes it had before, as the final check shows.
TEST(StageTable, TextIsDecodedAndSetTextRefusesUnstorableText) {
    StageTable table;
    table.setRaw(0, "\x8C\x63\x80;");
    EXPECT_EQ(table.text(0), u"똠\uFFFD;");

    ASSERT_TRUE(table.setText(1, u"힣;"));
    EXPECT_EQ(table.raw(1), "\xC6\x52;");

    EXPECT_FALSE(table.setText(1, u"😀"));
    EXPECT_EQ(table.raw(1), "\xC6\x52;");
}

}  // namespace
}  // namespace stagefile
