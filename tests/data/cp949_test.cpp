#include "data/cp949.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/codepage.h"

namespace stagefile {
namespace {

using namespace std::string_literals;

struct RoundTripCase {
    const char* name;
    std::u16string text;
    std::string bytes;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class Cp949RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(Cp949RoundTrip, EncodesToTheMicrosoftTableAndBack) {
    const RoundTripCase& c = GetParam();
    const Cp949Encoding encoded = encodeCp949(c.text);
    ASSERT_TRUE(encoded.ok()) << encoded.unstorable.size() << " unstorable";
    EXPECT_EQ(encoded.bytes, c.bytes);
    EXPECT_EQ(decodeCp949(c.bytes), c.text);
    // The platform's strict conversions agree on valid text.
    EXPECT_EQ(tk::toCp949(c.text), c.bytes);
    EXPECT_EQ(tk::fromCp949(c.bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp949RoundTrip,
    testing::Values(RoundTripCase{"Empty", u"", ""}, RoundTripCase{"Ascii", u"abc;1 2", "abc;1 2"},
                    RoundTripCase{"Wansung", u"가", "\xB0\xA1"},
                    // Syllables only the extended (Microsoft) table has;
                    // EUC-KR and ICU's IBM-949 disagree on these.
                    RoundTripCase{"ExtendedDdom", u"똠", "\x8C\x63"},
                    RoundTripCase{"ExtendedHih", u"힣", "\xC6\x52"},
                    RoundTripCase{"Mixed", u"사과;똠 힣;", "\xBB\xE7\xB0\xFA;\x8C\x63 \xC6\x52;"},
                    RoundTripCase{"NulAndControls", u"a\0\n\tb"s, "a\0\n\tb"s}),
    [](const auto& info) { return info.param.name; });

struct LenientCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LenientCase& c, std::ostream* os) { *os << c.name; }

class Cp949Lenient : public testing::TestWithParam<LenientCase> {};

TEST_P(Cp949Lenient, InvalidBytesBecomeReplacementAndDecodingGoesOn) {
    EXPECT_EQ(decodeCp949(GetParam().bytes), GetParam().text);
    // The strict conversion refuses the same bytes outright.
    EXPECT_EQ(tk::fromCp949(GetParam().bytes), std::nullopt);
}

// Long valid runs around bad bytes: decoded in large pieces, the bad byte still
// has to be found exactly.
std::string repeated(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}
std::u16string repeated(std::u16string_view piece, int count) {
    std::u16string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp949Lenient,
    testing::Values(LenientCase{"LoneHighByte", "\x80", u"\uFFFD"},
                    LenientCase{"ByteFF",
                                "a\xFF"
                                "b",
                                u"a\uFFFDb"},
                    LenientCase{"CutOffAtEnd", "\xB0\xA1\xC6", u"가\uFFFD"},
                    // The bad lead byte is replaced; its follower is read afresh.
                    LenientCase{"LeadWithoutTrail", "\xC6 x", u"\uFFFD x"},
                    // Its follower may start a character of its own.
                    LenientCase{"FollowerStartsACharacter", "\xC9\xB0\xA1", u"\uFFFD가"},
                    LenientCase{"Several", "\x80\x80\xB0\xA1\xFF", u"\uFFFD\uFFFD가\uFFFD"},
                    LenientCase{
                        "BadByteDeepInsideLongText",
                        repeated("\xB0\xA1", 20000) + "\x80" + repeated("a", 30001) + "\xC6",
                        repeated(u"가", 20000) + u"\uFFFD" + repeated(u"a", 30001) + u"\uFFFD"},
                    LenientCase{"EveryOtherByteBad", repeated("\xFF\xB0\xA1", 5000),
                                repeated(u"\uFFFD가", 5000)}),
    [](const auto& info) { return info.param.name; });

struct StrictCase {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> unstorable;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class Cp949Strict : public testing::TestWithParam<StrictCase> {};

TEST_P(Cp949Strict, NamesEveryUnstorableCharacterOnceAndGivesNoBytes) {
    const Cp949Encoding encoded = encodeCp949(GetParam().text);
    EXPECT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.unstorable, GetParam().unstorable);
    EXPECT_TRUE(encoded.bytes.empty());
    EXPECT_EQ(tk::toCp949(GetParam().text), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp949Strict,
    testing::Values(StrictCase{"Emoji", u"😀", {u"😀"}},
                    StrictCase{"RepeatedAndMixed", u"가😀é😀나é", {u"😀", u"é"}},
                    StrictCase{"ReplacementCharacter", u"\uFFFD", {u"\uFFFD"}},
                    StrictCase{"LoneSurrogate", u"\xD800"s + u"a", {u"\xD800"s}},
                    StrictCase{"SurrogateAtEnd", u"a"s + u"\xDBFF", {u"\xDBFF"s}},
                    StrictCase{"LowSurrogateFirst", u"\xDC00\xD800"s, {u"\xDC00"s, u"\xD800"s}}),
    [](const auto& info) { return info.param.name; });

// Every byte that is a character alone is ASCII; every other one needs a follower.
TEST(Cp949Table, SingleBytesAreAsciiOnly) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, char(b));
        if (b < 0x80) {
            EXPECT_EQ(tk::fromCp949(byte), std::u16string(1, char16_t(b))) << b;
        } else {
            EXPECT_EQ(tk::fromCp949(byte), std::nullopt) << b;
            EXPECT_EQ(decodeCp949(byte), u"\uFFFD") << b;
        }
    }
}

}  // namespace
}  // namespace stagefile
