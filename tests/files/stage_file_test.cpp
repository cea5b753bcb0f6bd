// The first stage file: written exactly as the editor writes one, in code page 949, and with
// words short enough for the labels that show them.
#include <gtest/gtest.h>

#include <QRawFont>
#include <QString>

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace files_test {
namespace {

constexpr int kLines = 10;
constexpr int kFieldsPerLine = 9;  // the answer and eight hint words

// Strict code page 949 to UTF-8: any byte sequence outside the code page is an error.
std::string decodeCp949(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP949");
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    std::string out(in.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("not code page 949 at byte " +
                                 std::to_string(in.size() - srcLeft));
    }
    out.resize(out.size() - dstLeft);
    return out;
}

std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + sep.size()) {
        parts.push_back(text.substr(from, at - from));
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::string stageBytes() { return readBytes(kAssetsDir / "stages" / "FF.wpx"); }

// The lines as the file holds them, CR LF removed; the empty piece after the last CR LF dropped.
std::vector<std::string> stageLines() {
    std::vector<std::string> lines = split(decodeCp949(stageBytes()), "\r\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

TEST(Cp949Decoder, AcceptsTheMicrosoftTableAndRejectsWhatItLacks) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain ASCII", "abc;", true},
        {"KS X 1001 syllable", "\xB0\xA1", true},  // 가
        {"extended syllable", "\xC6\x52", true},   // 힣, only in the Microsoft table
        {"lead byte without trail byte", "\xB0", false},
        {"byte outside the code page", "\xFF", false},
        {"UTF-8 text", "\xEA\xB0\x80", false},
    };
    for (const Case& c : cases) {
        if (c.valid) {
            EXPECT_NO_THROW(decodeCp949(c.bytes)) << c.what;
        } else {
            EXPECT_THROW(decodeCp949(c.bytes), std::runtime_error) << c.what;
        }
    }
}

TEST(StageFile, HasNoByteOrderMark) {
    const std::string bytes = stageBytes();
    for (const std::string bom : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        EXPECT_NE(bytes.compare(0, bom.size(), bom), 0);
    }
}

TEST(StageFile, HoldsTenLinesEachEndedByCrLf) {
    const std::string bytes = stageBytes();
    ASSERT_GE(bytes.size(), 2u);
    int lineEnds = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at byte " << i;
            ++lineEnds;
        } else if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        }
    }
    EXPECT_EQ(lineEnds, kLines);
    // Nothing after the tenth line's end: no eleventh line, not even an empty one.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(StageFile, EachLineIsAnAnswerAndEightHintsEndedBySemicolons) {
    const std::vector<std::string> lines = stageLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> pieces = split(lines[n], ";");
        // Nine fields each closed by ";" leave one empty piece after the last separator.
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(kFieldsPerLine + 1)) << "line " << n + 1;
        EXPECT_TRUE(pieces.back().empty()) << "line " << n + 1;
        for (int f = 0; f < kFieldsPerLine; ++f) {
            const std::string& field = pieces[f];
            EXPECT_FALSE(field.empty()) << "line " << n + 1 << " field " << f;
            // The editor trims hint words; a stray blank would show up as an off-centre word.
            EXPECT_TRUE(field.front() != ' ' && field.back() != ' ')
                << "line " << n + 1 << " field " << f;
        }
    }
}

TEST(StageFile, IsItsUtf8SourceConvertedToCp949WithCrLf) {
    std::string expected;
    for (const std::string& line : split(readBytes(kAssetsDir / "stages" / "stages.txt"), "\n")) {
        if (!line.empty()) expected += line + "\r\n";
    }
    EXPECT_EQ(decodeCp949(stageBytes()), expected) << "run scripts/regen-stages.sh";
}

// Words are drawn in the face of h2gtre.ttf; point sizes convert at 96 dpi (36 pt = 48 px).
TEST(StageWords, FitTheLabelsThatShowThem) {
    const QString fontFile = QString::fromStdString((kAppDir / "h2gtre.ttf").string());
    struct Label {
        const char* name;
        int pixelSize;
        int width;
        bool answer;  // shows field 0, otherwise a hint word
    };
    const Label labels[] = {
        {"Label8 (answer, 48 pt)", 64, 353, true},
        {"Label_Answer (hint, 36 pt)", 48, 273, false},
        {"Label4 (caught hint, 48 pt)", 64, 407, false},
    };
    for (const Label& label : labels) {
        QRawFont font(fontFile, label.pixelSize);
        ASSERT_TRUE(font.isValid()) << fontFile.toStdString();
        for (const std::string& line : stageLines()) {
            const std::vector<std::string> fields = split(line, ";");
            for (int f = label.answer ? 0 : 1; f <= (label.answer ? 0 : 8); ++f) {
                const QString word = QString::fromStdString(fields.at(f));
                for (QChar ch : word) {
                    EXPECT_TRUE(font.supportsCharacter(ch)) << fields[f] << " in " << label.name;
                }
                double width = 0.0;
                for (const QPointF& a :
                     font.advancesForGlyphIndexes(font.glyphIndexesForString(word))) {
                    width += a.x();
                }
                EXPECT_LE(width, label.width) << fields[f] << " in " << label.name;
            }
        }
    }
}

}  // namespace
}  // namespace files_test
