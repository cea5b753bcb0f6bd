// What the build puts beside the program, and the rule that it never replaces the user's stage
// file there.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_bytes.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;

// Names are checked exactly as written, case included (applous.WAV, HMFMPYUN.TTF), because a
// case-sensitive file system would not find a differently cased name.
TEST(AppFolder, HoldsEveryFileUnderItsExactName) {
    struct Shipped {
        const char* name;
        // An empty source path means there is no committed copy to compare bytes against.
        fs::path source;  // empty: only its presence is checked
    };
    const fs::path sounds = kAssetsDir / "sounds";
    const Shipped files[] = {
        {"box.wav", sounds / "box.wav"},
        {"applous.WAV", sounds / "applous.WAV"},
        {"jump.wav", sounds / "jump.wav"},
        {"next.wav", sounds / "next.wav"},
        {"oop.wav", sounds / "oop.wav"},
        {"bg.mp3", sounds / "bg.mp3"},
        {"h2gtre.ttf", {}},
        {"HMFMPYUN.TTF", {}},
        {"FONTS-LICENSE.txt", {}},
        {"FF.wpx", {}},  // may hold the user's edits
    };
    for (const Shipped& f : files) {
        const fs::path path = kAppDir / f.name;
        // ASSERT stops at the first missing file, since fs::file_size on a missing path would
        // throw.
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_GT(fs::file_size(path), 0u) << path;
        if (!f.source.empty()) {
            // The sounds must match the committed assets byte for byte, so a copy left over from
            // an earlier build fails.
            EXPECT_EQ(readBytes(path), readBytes(f.source)) << f.name << " is stale";
        }
    }
    EXPECT_NE(readBytes(kAppDir / "FONTS-LICENSE.txt").find("Open Font License"),
              std::string::npos);
}

// Registration needs the QGuiApplication set up in main; each face must yield a family, load at 48
// px, and cover the Hangul syllables the stages and title use, including 가 and 힣 at both ends of
// the syllable block.
TEST(AppFolder, FontFilesAreKoreanTrueTypeFaces) {
    for (const char* name : {"h2gtre.ttf", "HMFMPYUN.TTF"}) {
        const QString path = QString::fromStdString((kAppDir / name).string());
        const int id = QFontDatabase::addApplicationFont(path);
        ASSERT_GE(id, 0) << name;
        EXPECT_FALSE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << name;
        QRawFont raw(path, 48);
        ASSERT_TRUE(raw.isValid()) << name;
        for (char16_t ch : {u'가', u'힣', u'새', u'싹', u'점', u'프'}) {
            EXPECT_TRUE(raw.supportsCharacter(QChar(ch))) << name;
        }
        // Removing the font keeps it out of the database for the tests that run after this one.
        QFontDatabase::removeApplicationFont(id);
    }
}

// Runs the build's copy step against a scratch application folder.
int installStageFile(const fs::path& source, const fs::path& destDir) {
    // Runs cmake in script mode with SOURCE and DEST_DIR defined, quoting each path so spaces
    // survive; output goes to /dev/null, and the shell's exit status is returned, nonzero on
    // failure.
    const std::string command =
        std::string("\"") + SKYJUMP_CMAKE_COMMAND + "\" \"-DSOURCE=" + source.string() +
        "\" \"-DDEST_DIR=" + destDir.string() + "\" -P \"" +
        (kAssetsDir / "stages" / "install_stage_file.cmake").string() + "\" > /dev/null 2>&1";
    return std::system(command.c_str());
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // disk before the copy step runs.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The shipped file is copied only when FF.wpx is absent, and a missing folder must be created. An
// existing file is kept even if it is empty. Running the step twice checks that the result does
// not change.
TEST(StageFileInstall, CopiesOnlyWhenTheFolderHasNone) {
    const fs::path source = kAssetsDir / "stages" / "FF.wpx";
    const std::string shipped = readBytes(source);
    struct Case {
        const char* what;
        const char* existing;  // nullptr: no FF.wpx yet
        bool folderExists;
        std::string expected;
    };
    const Case cases[] = {
        {"fresh folder", nullptr, true, shipped},
        {"folder not made yet", nullptr, false, shipped},
        {"user's edited stages", "my answer;a;b;c;d;e;f;g;h;\r\n", true,
         "my answer;a;b;c;d;e;f;g;h;\r\n"},
        {"user emptied the file", "", true, ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own scratch directory, removed when tmp goes out of scope at the end
        // of the iteration.
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        // The "app" subfolder lets a case leave the destination missing inside a directory that
        // does exist.
        const fs::path dir = fs::path(tmp.path().toStdString()) / "app";
        if (c.folderExists) fs::create_directory(dir);
        if (c.existing != nullptr) writeFile(dir / "FF.wpx", c.existing);

        ASSERT_EQ(installStageFile(source, dir), 0) << c.what;
        EXPECT_EQ(readBytes(dir / "FF.wpx"), c.expected) << c.what;
        // A second build changes nothing either.
        ASSERT_EQ(installStageFile(source, dir), 0) << c.what;
        EXPECT_EQ(readBytes(dir / "FF.wpx"), c.expected) << c.what;
    }
}

TEST(StageFileInstall, FailsLoudlyWithoutASourceFile) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path dir = tmp.path().toStdString();
    // A missing source must give a nonzero status and create no FF.wpx.
    EXPECT_NE(installStageFile(dir / "missing.wpx", dir), 0);
    EXPECT_FALSE(fs::exists(dir / "FF.wpx"));
}

}  // namespace
}  // namespace files_test
