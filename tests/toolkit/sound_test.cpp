// Media command strings and the Qt sound system without an audio device:
// the results follow the command rules, and nothing waits or hangs.
// The tune's decoding itself is tested in tune_test.cpp.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "toolkit/media_command.h"
#include "toolkit/paths.h"
#include "toolkit/pulse_sound_system.h"
#include "toolkit/wave_file.h"

namespace {

using Verb = tk::MediaCommand::Verb;

TEST(MediaCommandParse, CommandsAsTheGameSendsThemAndVariants) {
    struct Case {
        const char* command;
        bool valid;
        Verb verb = Verb::Open;
        const char* file = "";
        const char* alias = "";
        bool wait = false;
        bool repeat = false;
    };
    const Case cases[] = {
        {R"(open "\app dir\bg.mp3" alias mp wait)", true, Verb::Open, R"(\app dir\bg.mp3)", "mp",
         true, false},
        {"play mp repeat", true, Verb::Play, "", "mp", false, true},
        {"stop mp ", true, Verb::Stop, "", "mp", false, false},
        {"close mp ", true, Verb::Close, "", "mp", false, false},
        {"  OPEN   \"x.mp3\"   ALIAS   MP  ", true, Verb::Open, "x.mp3", "mp", false, false},
        {"Play Mp", true, Verb::Play, "", "mp", false, false},
        {R"(open c:\a.mp3)", true, Verb::Open, R"(c:\a.mp3)", R"(c:\a.mp3)", false, false},
        {"", false},
        {"   ", false},
        {"play", false},
        {"pause mp", false},
        {"play mp backwards", false},
        {"stop mp repeat", false},
        {R"(open "unclosed alias mp)", false},
        {R"(open "x.mp3" alias)", false},
    };
    for (const Case& c : cases) {
        const auto parsed = tk::parseMediaCommand(QString::fromUtf8(c.command));
        ASSERT_EQ(parsed.has_value(), c.valid) << c.command;
        if (!c.valid) continue;
        EXPECT_EQ(parsed->verb, c.verb) << c.command;
        EXPECT_EQ(parsed->file, QString::fromUtf8(c.file)) << c.command;
        EXPECT_EQ(parsed->alias, QString::fromUtf8(c.alias)) << c.command;
        EXPECT_EQ(parsed->wait, c.wait) << c.command;
        EXPECT_EQ(parsed->repeat, c.repeat) << c.command;
    }
}

QByteArray wave(std::uint16_t format, std::uint16_t bits) {
    auto u16 = [](QByteArray& o, std::uint16_t v) {
        o.append(char(v & 0xff)).append(char(v >> 8));
    };
    auto u32 = [&](QByteArray& o, std::uint32_t v) {
        u16(o, std::uint16_t(v & 0xffff));
        u16(o, std::uint16_t(v >> 16));
    };
    const std::uint32_t samples = 480;
    const std::uint16_t block = std::uint16_t(bits / 8);
    QByteArray o("RIFF");
    u32(o, 36 + 12 + samples * block);
    o.append("WAVE");
    o.append("LIST");  // an extra chunk before the format, to be skipped
    u32(o, 4);
    o.append("INFO");
    o.append("fmt ");
    u32(o, 16);
    u16(o, format);
    u16(o, 1);
    u32(o, 48000);
    u32(o, 48000 * block);
    u16(o, block);
    u16(o, bits);
    o.append("data");
    u32(o, samples * block);
    o.append(QByteArray(int(samples * block), '\0'));
    return o;
}

class SoundSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("box.wav", wave(1, 16));
        write("deep.wav", wave(1, 32));
        write("float.wav", wave(3, 32));
        QFile tune(QStringLiteral(SKYJUMP_TUNE_FILE));
        ASSERT_TRUE(tune.open(QIODevice::ReadOnly)) << SKYJUMP_TUNE_FILE;
        write("bg.mp3", tune.readAll());
        write("noise.mp3", QByteArray(1000, '\x55'));
        write("text.wav", "hello");
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // "\dir\" + name, as the game builds its names (a doubled separator included).
    QString programName(const QString& name) const {
        return tk::withTrailingSeparator(tk::programPathFromNative(dir.path())) + "\\" + name;
    }

    QTemporaryDir dir;
    tk::PulseSoundSystem sound;
};

TEST_F(SoundSystem, WaveFilesTheEffectPlayerCanPlay) {
    struct Case {
        const char* name;
        bool playable;
    };
    for (const Case& c : {Case{"box.wav", true}, Case{"deep.wav", false}, Case{"float.wav", false},
                          Case{"text.wav", false}, Case{"missing.wav", false}}) {
        EXPECT_EQ(tk::readWave(dir.filePath(c.name)).has_value(), c.playable) << c.name;
    }
}

TEST_F(SoundSystem, PlayWaveReturnsAtOnceAndTellsWhetherTheFileItselfPlays) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(sound.playWave(programName("missing.wav"), tk::kSoundAsync));
    EXPECT_FALSE(sound.playWave(programName("deep.wav"), tk::kSoundAsync));
    EXPECT_TRUE(sound.playWave(programName("box.wav"), tk::kSoundAsync));
    EXPECT_TRUE(sound.playWave(programName("box.wav"), tk::kSoundAsync));  // cuts itself off
    // Generous bound: a wait for an effect to end would never return at all.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(SoundSystem, MediaCommandsFollowTheAliasRules) {
    const QString open = "open \"" + programName("bg.mp3") + "\" alias mp wait";
    struct Step {
        QString command;
        tk::MediaStatus expected;
    };
    const Step steps[] = {
        {"play mp repeat", tk::MediaStatus::AliasNotOpen},
        {"stop mp ", tk::MediaStatus::AliasNotOpen},
        {"close mp ", tk::MediaStatus::AliasNotOpen},
        {"open \"" + programName("none.mp3") + "\" alias mp wait", tk::MediaStatus::CannotOpenFile},
        {"open \"" + programName("") + "\" alias mp wait", tk::MediaStatus::CannotOpenFile},
        {"open \"" + programName("noise.mp3") + "\" alias mp wait",
         tk::MediaStatus::CannotOpenFile},
        {"open \"" + programName("folder.mp3") + "\" alias mp wait",
         tk::MediaStatus::CannotOpenFile},
        {"open \"" + programName("box.wav") + "\" alias mp wait", tk::MediaStatus::CannotOpenFile},
        {"play mp repeat", tk::MediaStatus::AliasNotOpen},
        {open, tk::MediaStatus::Ok},
        {open, tk::MediaStatus::AliasInUse},
        {"play mp repeat", tk::MediaStatus::Ok},
        {"PLAY MP REPEAT", tk::MediaStatus::Ok},
        {"play other", tk::MediaStatus::AliasNotOpen},
        {"stop mp ", tk::MediaStatus::Ok},
        {"close mp ", tk::MediaStatus::Ok},
        {"close mp ", tk::MediaStatus::AliasNotOpen},
        {open, tk::MediaStatus::Ok},  // the alias is free again
        {"seek mp to start", tk::MediaStatus::UnknownCommand},
        {"play mp", tk::MediaStatus::Ok},
        {"close mp", tk::MediaStatus::Ok},
        {"open \"" + programName("bg.mp3") + "\" alias other", tk::MediaStatus::Ok},
        {open, tk::MediaStatus::Ok},  // two aliases of one file at once
        {"close other", tk::MediaStatus::Ok},
        {"close mp", tk::MediaStatus::Ok},
    };
    QElapsedTimer clock;
    clock.start();
    for (const Step& s : steps) {
        EXPECT_EQ(sound.sendMediaCommand(s.command), s.expected) << s.command.toStdString();
    }
    EXPECT_LT(clock.elapsed(), 5000);
}

}  // namespace
