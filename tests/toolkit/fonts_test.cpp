// A program's faces resolve to Korean gothics through its rules; font files
// register from program-form names in their own weight; failures give nothing.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>

#include "toolkit/application.h"
#include "toolkit/paths.h"
#include "toolkit/qt/native.h"

namespace {

using tk::qt::resolveFont;

// Faces as a program designs them: a bold gothic and a plain one, named as
// on the Korean systems the game was made for, which this one lacks.
constexpr char16_t kBoldFace[] = u"HY견고딕";
constexpr char16_t kPlainFace[] = u"굴림";

// The rules a program gives its faces: the bold one from the families it
// registered, else an installed gothic in bold; the plain one from an
// installed gothic; the plain one for controls without a font.
void useFaces(const std::vector<tk::Text>& registered = {}) {
    tk::Application& app = *tk::Application::instance();
    const std::vector<tk::Text> gothics = app.installedGothics();
    app.setFaceRule(kBoldFace, tk::Application::FaceRule{registered, gothics, true});
    app.setFaceRule(kPlainFace, tk::Application::FaceRule{{}, gothics, false});
    app.setDefaultFont(tk::Font{kPlainFace, 9.0, false});
}

// A program-form name of a native file name.
tk::Text programPath(const QString& native) {
    return tk::programPathFromNative(native.toStdU16String());
}

bool drawsHangul(const QFont& font) {
    const QFontInfo info(font);
    return QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Korean) &&
           QFontMetrics(font).inFontUcs4(U'가') && QFontMetrics(font).inFontUcs4(U'힣');
}

struct FaceCase {
    const char16_t* face;
    bool bold;
};

class Faces : public ::testing::TestWithParam<FaceCase> {
  protected:
    void SetUp() override { useFaces(); }
};

TEST_P(Faces, ResolveToAKoreanGothicOfTheRightWeight) {
    const QString face = QString::fromUtf16(GetParam().face);
    const QFont font = resolveFont({GetParam().face, 20.25});
    EXPECT_TRUE(drawsHangul(font)) << QFontInfo(font).family().toStdString();
    EXPECT_EQ(QFontInfo(font).bold(), GetParam().bold);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 20.25);

    // A font made by name alone comes to the same family by substitution.
    EXPECT_EQ(QFontInfo(QFont(face)).family(), QFontInfo(font).family());
    EXPECT_TRUE(resolveFont({GetParam().face, 12, true}).bold());
}

INSTANTIATE_TEST_SUITE_P(Designed, Faces,
                         ::testing::Values(FaceCase{kBoldFace, true}, FaceCase{kPlainFace, false}),
                         [](const auto& info) {
                             return std::string(info.param.bold ? "MainFace" : "EditorFace");
                         });

TEST(Faces, ApplicationDefaultFontDrawsHangul) {
    useFaces();
    EXPECT_TRUE(drawsHangul(QFont()));
}

class RegisterFont : public ::testing::Test {
  protected:
    void SetUp() override { useFaces(); }
    void TearDown() override { useFaces(); }

    tk::Application& app = *tk::Application::instance();
};

TEST_F(RegisterFont, FileFromAProgramFormNameBecomesTheMainFaceInItsOwnWeight) {
    // A bold file of a family also installed in regular must still draw bold.
    struct Case {
        const char* file;
        bool bold;
    };
    for (const Case& c :
         {Case{"NanumGothicBold.ttf", true}, Case{"NanumSquareRoundR.ttf", false}}) {
        useFaces();
        const QString native = QString("/usr/share/fonts/truetype/nanum/") + c.file;
        ASSERT_TRUE(QFile::exists(native)) << "fonts-nanum is needed";
        const std::vector<tk::Text> families = app.registerFont(programPath(native));
        ASSERT_FALSE(families.empty()) << c.file;
        useFaces(families);
        const QFont font = resolveFont({kBoldFace, 48});
        EXPECT_EQ(QFontInfo(font).family(), tk::qt::toQString(families.front())) << c.file;
        EXPECT_EQ(QFontInfo(font).bold(), c.bold) << c.file;
        EXPECT_TRUE(drawsHangul(font)) << c.file;
    }
}

TEST_F(RegisterFont, MissingOrBrokenFileGivesNoFamilies) {
    QTemporaryDir dir;
    QFile junk(dir.filePath("h2gtre.ttf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a font");
    junk.close();
    EXPECT_TRUE(app.registerFont(programPath(dir.filePath("HMFMPYUN.TTF"))).empty());
    EXPECT_TRUE(app.registerFont(programPath(junk.fileName())).empty());
    EXPECT_TRUE(app.registerFont(programPath(dir.path())).empty());
    EXPECT_TRUE(drawsHangul(resolveFont({kBoldFace, 48})));
}

}  // namespace
