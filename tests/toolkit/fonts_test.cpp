// The designed faces resolve to Korean gothics; font files register from
// program-form names; failures give nothing.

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

class Faces : public ::testing::TestWithParam<FaceCase> {};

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
                         ::testing::Values(FaceCase{tk::kMainFace, true},
                                           FaceCase{tk::kEditorFace, false}),
                         [](const auto& info) {
                             return std::string(info.param.bold ? "MainFace" : "EditorFace");
                         });

TEST(Faces, ApplicationDefaultFontDrawsHangul) { EXPECT_TRUE(drawsHangul(QFont())); }

// Restores the main face's rule, which registration changes.
class RegisterFont : public ::testing::Test {
  protected:
    void SetUp() override { saved = *app.faceRule(tk::kMainFace); }
    void TearDown() override { app.setFaceRule(tk::kMainFace, saved); }

    tk::Application& app = *tk::Application::instance();
    tk::Application::FaceRule saved;
};

TEST_F(RegisterFont, FileFromAProgramFormNameBecomesTheMainFaceInItsOwnWeight) {
    // A bold file of a family also installed in regular must still draw bold.
    struct Case {
        const char* file;
        bool bold;
    };
    for (const Case& c :
         {Case{"NanumGothicBold.ttf", true}, Case{"NanumSquareRoundR.ttf", false}}) {
        app.setFaceRule(tk::kMainFace, saved);
        const QString native = QString("/usr/share/fonts/truetype/nanum/") + c.file;
        ASSERT_TRUE(QFile::exists(native)) << "fonts-nanum is needed";
        const std::vector<tk::Text> families = app.registerFont(programPath(native));
        ASSERT_FALSE(families.empty()) << c.file;
        const QFont font = resolveFont({tk::kMainFace, 48});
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
    EXPECT_TRUE(drawsHangul(resolveFont({tk::kMainFace, 48})));
}

}  // namespace
