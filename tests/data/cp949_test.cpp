#include "data/cp949.h"

#include <gtest/gtest.h>

namespace stagefile {
namespace {

struct RoundTripCase {
    const char* name;
    QString text;
    QByteArray bytes;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class Cp949RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(Cp949RoundTrip, EncodesToTheMicrosoftTableAndBack) {
    const RoundTripCase& c = GetParam();
    const Cp949Encoding encoded = encodeCp949(c.text);
    ASSERT_TRUE(encoded.ok()) << encoded.unstorable.join(u',').toStdString();
    EXPECT_EQ(encoded.bytes.toHex(' '), c.bytes.toHex(' '));
    EXPECT_EQ(decodeCp949(c.bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, Cp949RoundTrip,
                         testing::Values(RoundTripCase{"Empty", QString(), QByteArray()},
                                         RoundTripCase{"Ascii", u"abc;1 2"_qs, "abc;1 2"},
                                         RoundTripCase{"Wansung", u"가"_qs, "\xB0\xA1"},
                                         // Syllables only the extended (Microsoft) table has;
                                         // EUC-KR and ICU's IBM-949 disagree on these.
                                         RoundTripCase{"ExtendedDdom", u"똠"_qs, "\x8C\x63"},
                                         RoundTripCase{"ExtendedHih", u"힣"_qs, "\xC6\x52"},
                                         RoundTripCase{"Mixed", u"사과;똠 힣;"_qs,
                                                       "\xBB\xE7\xB0\xFA;\x8C\x63 \xC6\x52;"},
                                         RoundTripCase{"NulAndControls",
                                                       QString::fromUtf16(u"a\0\n\tb", 5),
                                                       QByteArray("a\0\n\tb", 5)}),
                         [](const auto& info) { return info.param.name; });

struct LenientCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LenientCase& c, std::ostream* os) { *os << c.name; }

class Cp949Lenient : public testing::TestWithParam<LenientCase> {};

TEST_P(Cp949Lenient, InvalidBytesBecomeReplacementAndDecodingGoesOn) {
    EXPECT_EQ(decodeCp949(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp949Lenient,
    testing::Values(LenientCase{"LoneHighByte", "\x80", u"\uFFFD"_qs},
                    LenientCase{"ByteFF",
                                "a\xFF"
                                "b",
                                u"a\uFFFDb"_qs},
                    LenientCase{"CutOffAtEnd", "\xB0\xA1\xC6", u"가\uFFFD"_qs},
                    // The bad lead byte is replaced; its follower is read afresh.
                    LenientCase{"LeadWithoutTrail", "\xC6 x", u"\uFFFD x"_qs},
                    LenientCase{"Several", "\x80\x80\xB0\xA1\xFF", u"\uFFFD\uFFFD가\uFFFD"_qs}),
    [](const auto& info) { return info.param.name; });

struct StrictCase {
    const char* name;
    QString text;
    QStringList unstorable;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class Cp949Strict : public testing::TestWithParam<StrictCase> {};

TEST_P(Cp949Strict, NamesEveryUnstorableCharacterOnceAndGivesNoBytes) {
    const Cp949Encoding encoded = encodeCp949(GetParam().text);
    EXPECT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.unstorable, GetParam().unstorable);
    EXPECT_TRUE(encoded.bytes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp949Strict,
    testing::Values(
        StrictCase{"Emoji", u"😀"_qs, {u"😀"_qs}},
        StrictCase{"RepeatedAndMixed", u"가😀é😀나é"_qs, {u"😀"_qs, u"é"_qs}},
        StrictCase{"ReplacementCharacter", u"\uFFFD"_qs, {u"\uFFFD"_qs}},
        StrictCase{"LoneSurrogate", QString(QChar(0xD800)) + u"a"_qs, {QString(QChar(0xD800))}},
        StrictCase{"SurrogateAtEnd", u"a"_qs + QChar(0xDBFF), {QString(QChar(0xDBFF))}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace stagefile
