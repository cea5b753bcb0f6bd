#include <gtest/gtest.h>

#include "data/stage_file.h"

namespace stagefile {
namespace {

struct SplitCase {
    const char* name;
    QString line;
    QStringList pieces;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitStageLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitStageLine, CutsAtEverySeparatorWithoutTrimming) {
    EXPECT_EQ(splitStageLine(GetParam().line), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitStageLine,
    testing::Values(SplitCase{"EmptyGivesNoPieces", u""_qs, {}},
                    SplitCase{"SeparatorAlone", u";"_qs, {u""_qs, u""_qs}},
                    SplitCase{"EmptyMiddle", u"a;;b"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
                    SplitCase{"NoSeparator", u" 사과 "_qs, {u" 사과 "_qs}},
                    SplitCase{"SavedForm",
                              u"사과;빨강;;;;;;;;"_qs,
                              {u"사과"_qs, u"빨강"_qs, {}, {}, {}, {}, {}, {}, {}, {}}},
                    SplitCase{"MoreThanTenFields",
                              u"0;1;2;3;4;5;6;7;8;9;10;11"_qs,
                              {u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs,
                               u"7"_qs, u"8"_qs, u"9"_qs, u"10"_qs, u"11"_qs}},
                    // Only the ASCII semicolon separates; the full-width one is text.
                    SplitCase{"FullWidthSemicolonIsText", u"a；b; c"_qs, {u"a；b"_qs, u" c"_qs}},
                    SplitCase{"LfStaysInPiece", u"a\nb;c"_qs, {u"a\nb"_qs, u"c"_qs}}),
    [](const auto& info) { return info.param.name; });

TEST(StageField, MissingFieldsHaveNoValueAndEmptyOnesAreEmpty) {
    const QStringList none = splitStageLine(QString());
    const QStringList two = splitStageLine(u"답;"_qs);
    struct Case {
        const QStringList* pieces;
        int field;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {&none, 0, std::nullopt}, {&two, 0, u"답"_qs},     {&two, 1, QString()},
        {&two, 2, std::nullopt},  {&two, 8, std::nullopt}, {&two, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stageField(*c.pieces, c.field), c.expected) << "field " << c.field;
    }
}

struct JoinCase {
    const char* name;
    QString answer;
    std::array<QString, kWordCount> words;
    QString line;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinStageLine : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinStageLine, KeepsTheAnswerAndTrimsSpacesAroundWords) {
    EXPECT_EQ(joinStageLine(GetParam().answer, GetParam().words), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, JoinStageLine,
    testing::Values(JoinCase{"AllEmpty", {}, {}, u";;;;;;;;;"_qs},
                    JoinCase{"AnswerKeepsSpaces", u"  사과 "_qs, {}, u"  사과 ;;;;;;;;;"_qs},
                    JoinCase{"WordsTrimmed",
                             u"사과"_qs,
                             {u"  빨강  "_qs, u"나무 열매"_qs, u"   "_qs},
                             u"사과;빨강;나무 열매;;;;;;;"_qs},
                    // Only U+0020 is trimmed: tabs, full-width and no-break spaces stay.
                    JoinCase{"OtherWhitespaceStays",
                             u"a"_qs,
                             {u"\tb\t"_qs, u"\u3000c\u3000"_qs, u"\u00A0d "_qs},
                             u"a;\tb\t;\u3000c\u3000;\u00A0d;;;;;;"_qs},
                    JoinCase{
                        "SeparatorTypedIsKept", u"a;b"_qs, {u"c;d"_qs}, u"a;b;c;d;;;;;;;;"_qs}),
    [](const auto& info) { return info.param.name; });

TEST(JoinStageLine, SeparatorInAnswerShiftsFieldsWhenSplitAgain) {
    const QStringList pieces = splitStageLine(joinStageLine(u"사;과"_qs, {u"w1"_qs, u"w2"_qs}));
    EXPECT_EQ(stageField(pieces, 0), u"사"_qs);
    EXPECT_EQ(stageField(pieces, 1), u"과"_qs);
    EXPECT_EQ(stageField(pieces, 2), u"w1"_qs);
    EXPECT_EQ(pieces.size(), 11);
}

TEST(StageTable, EveryIndexOutside0To10IsAnError) {
    StageTable table;
    for (int index : {-1, 11, 32767}) {
        EXPECT_THROW((void)table.raw(index), tk::RuntimeError) << index;
        EXPECT_THROW(table.setRaw(index, "x"), tk::RuntimeError) << index;
        EXPECT_THROW((void)table.setText(index, u"x"_qs), tk::RuntimeError) << index;
    }
    EXPECT_NO_THROW(table.setRaw(10, "x"));
}

TEST(StageTable, TextIsDecodedAndSetTextRefusesUnstorableText) {
    StageTable table;
    table.setRaw(0, "\x8C\x63\x80;");
    EXPECT_EQ(table.text(0), u"똠\uFFFD;"_qs);

    ASSERT_TRUE(table.setText(1, u"힣;"_qs));
    EXPECT_EQ(table.raw(1), QByteArray("\xC6\x52;"));

    EXPECT_FALSE(table.setText(1, u"😀"_qs));
    EXPECT_EQ(table.raw(1), QByteArray("\xC6\x52;"));
}

}  // namespace
}  // namespace stagefile
