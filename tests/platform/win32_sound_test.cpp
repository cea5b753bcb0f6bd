// The sound system on winmm under the conditions a classroom PC meets: effects
// that are missing, broken or fine, and the tune's command strings with and
// without a sound device that can play MP3. Whether the run's Wine can play
// MP3 is named by SKYJUMP_TUNE_PLAYS ("yes" or "no"): the same machine gives
// both (see tests/platform/CMakeLists.txt), and a run that does not say which
// it has skips the cases that differ.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ci_skip.h"
#include "toolkit/win32/sound_system.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tk::MediaStatus;

constexpr char kTunePlaysVariable[] = "SKYJUMP_TUNE_PLAYS";
// For one call, and generous: a failed open takes Wine one or two seconds on
// a busy machine, whereas a call that waited for a sound to end, or for a
// device that is not there, would take far longer or never return.
constexpr auto kPromptly = std::chrono::seconds(10);

std::u16string programName(const fs::path& path) {
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
}

// Whether the run can play MP3 through MCI; nothing when it does not say.
std::optional<bool> tuneCanPlay() {
    const char* plays = std::getenv(kTunePlaysVariable);
    if (plays == nullptr) return std::nullopt;
    return std::string(plays) == "yes";
}

// A scratch folder with a Korean name, as a classroom's folders have: the
// names must reach winmm whole whatever the system's code page.
class WinmmSound : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              (L"skyjump-sound-" + std::to_wstring(GetCurrentProcessId()) + L" 교실 새 폴더");
        fs::remove_all(dir);
        ASSERT_TRUE(fs::create_directories(dir));
        const fs::path sounds(SKYJUMP_SOUNDS_DIR);
        fs::copy_file(sounds / "bg.mp3", dir / "bg.mp3");
        fs::copy_file(sounds / "box.wav", dir / "box.wav");
        fs::copy_file(sounds / "box.wav", dir / L"상자.wav");
        write("text.wav", "hello");
        write("noise.mp3", std::string(1000, '\x55'));
        // A wave header with no sound in it.
        write("empty.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0"
                                       "\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0",
                                       44));
        ASSERT_TRUE(fs::create_directory(dir / "folder.wav"));
        ASSERT_TRUE(fs::create_directory(dir / "folder.mp3"));
    }
    void TearDown() override {
        sound.reset();  // closes what a failed case left open
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream f(dir / name, std::ios::binary);
        ASSERT_TRUE(f << bytes) << name;
    }
    std::u16string name(const std::wstring& file) const {
        // The game's form: the folder, its separator, then "\" and the file.
        return programName(dir) + u"\\\\" + programName(fs::path(file));
    }
    std::u16string openOf(const std::wstring& file) const {
        return u"open \"" + name(file) + u"\" alias mp wait";
    }

    fs::path dir;
    std::unique_ptr<tk::SoundSystem> sound = tk::makeSoundSystem();
};

TEST_F(WinmmSound, PlayWaveTellsWhetherTheFileItselfPlaysAndNeverWaits) {
    struct Case {
        const wchar_t* file;
        bool plays;
    };
    const Case cases[] = {
        {L"box.wav", true},      {L"상자.wav", true},  {L"box.wav", true},
        {L"missing.wav", false}, {L"text.wav", false}, {L"empty.wav", false},
        {L"folder.wav", false},  {L"bg.mp3", false},
    };
    for (const Case& c : cases) {
        const auto start = Clock::now();
        EXPECT_EQ(sound->playWave(name(c.file), tk::kSoundAsync), c.plays)
            << fs::path(c.file).string();
        EXPECT_LT(Clock::now() - start, kPromptly) << fs::path(c.file).string();
    }
}

TEST_F(WinmmSound, MediaCommandsFollowTheAliasRules) {
    const auto canPlay = tuneCanPlay();
    if (!canPlay) SKIP_UNLESS_CI(kTunePlaysVariable << " does not say whether MP3 can play");
    // With a device every step on the tune succeeds; without one its open
    // fails, and the commands after it find no alias.
    const MediaStatus opened = *canPlay ? MediaStatus::Ok : MediaStatus::CannotOpenFile;
    const MediaStatus onTune = *canPlay ? MediaStatus::Ok : MediaStatus::AliasNotOpen;
    const MediaStatus reopened = *canPlay ? MediaStatus::AliasInUse : MediaStatus::CannotOpenFile;
    const std::u16string open = openOf(L"bg.mp3");
    struct Step {
        std::u16string command;
        MediaStatus expected;
    };
    const Step steps[] = {
        {u"play mp repeat", MediaStatus::AliasNotOpen},
        {u"stop mp ", MediaStatus::AliasNotOpen},
        {u"close mp ", MediaStatus::AliasNotOpen},
        {openOf(L"none.mp3"), MediaStatus::CannotOpenFile},
        {openOf(L"noise.mp3"), MediaStatus::CannotOpenFile},
        {openOf(L"folder.mp3"), MediaStatus::CannotOpenFile},
        {u"play mp repeat", MediaStatus::AliasNotOpen},
        {open, opened},
        {open, reopened},
        {u"play mp repeat", onTune},
        {u"PLAY MP REPEAT", onTune},
        {u"play other", MediaStatus::AliasNotOpen},
        {u"stop mp ", onTune},
        {u"close mp ", onTune},
        {u"close mp ", MediaStatus::AliasNotOpen},
        {open, opened},  // the alias is free again
        {u"seek mp to start", MediaStatus::UnknownCommand},
        {u"status mp mode", MediaStatus::UnknownCommand},
        // MCI looks for the alias before it reads the words after it.
        {u"play mp backwards", *canPlay ? MediaStatus::UnknownCommand : MediaStatus::AliasNotOpen},
        {u"play mp", onTune},
        {u"close mp", onTune},
    };
    for (const Step& s : steps) {
        const std::string shown =
            fs::path(std::wstring(s.command.begin(), s.command.end())).string();
        const auto start = Clock::now();
        EXPECT_EQ(sound->sendMediaCommand(s.command), s.expected) << shown;
        EXPECT_LT(Clock::now() - start, kPromptly) << shown;
    }
}

TEST_F(WinmmSound, TheTunePlaysOnWhileEffectsComeAndGo) {
    const auto canPlay = tuneCanPlay();
    if (!canPlay) SKIP_UNLESS_CI(kTunePlaysVariable << " does not say whether MP3 can play");
    if (!*canPlay) GTEST_SKIP() << "no sound device that plays MP3";
    ASSERT_EQ(sound->sendMediaCommand(openOf(L"bg.mp3")), MediaStatus::Ok);
    ASSERT_EQ(sound->sendMediaCommand(u"play mp repeat"), MediaStatus::Ok);
    EXPECT_TRUE(sound->playWave(name(L"box.wav"), tk::kSoundAsync));
    EXPECT_FALSE(sound->playWave(name(L"missing.wav"), tk::kSoundAsync));
    wchar_t mode[32] = {};
    ASSERT_EQ(mciSendStringW(L"status mp mode", mode, 32, nullptr), 0u);
    EXPECT_EQ(std::wstring(mode), L"playing");
    EXPECT_EQ(sound->sendMediaCommand(u"stop mp "), MediaStatus::Ok);
    EXPECT_EQ(sound->sendMediaCommand(u"close mp "), MediaStatus::Ok);
}

TEST(MciErrors, MeanForTheGameWhatTheyMeanOnEveryPlatform) {
    struct Case {
        unsigned long error;
        bool opening;
        MediaStatus expected;
    };
    const Case cases[] = {
        {0, true, MediaStatus::Ok},
        {0, false, MediaStatus::Ok},
        {MCIERR_UNRECOGNIZED_KEYWORD, false, MediaStatus::UnknownCommand},
        {MCIERR_UNRECOGNIZED_COMMAND, false, MediaStatus::UnknownCommand},
        {MCIERR_NO_CLOSING_QUOTE, true, MediaStatus::UnknownCommand},
        {MCIERR_MISSING_DEVICE_NAME, false, MediaStatus::UnknownCommand},
        {MCIERR_DUPLICATE_ALIAS, true, MediaStatus::AliasInUse},
        {MCIERR_INVALID_DEVICE_NAME, false, MediaStatus::AliasNotOpen},
        {MCIERR_INVALID_DEVICE_NAME, true, MediaStatus::CannotOpenFile},
        {MCIERR_FILE_NOT_FOUND, true, MediaStatus::CannotOpenFile},
        {MCIERR_INTERNAL, true, MediaStatus::CannotOpenFile},
        {MCIERR_EXTENSION_NOT_FOUND, true, MediaStatus::CannotOpenFile},
        {MCIERR_CANNOT_LOAD_DRIVER, true, MediaStatus::CannotOpenFile},
        {MCIERR_HARDWARE, false, MediaStatus::CannotOpenFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk::mediaStatusFromMciError(c.error, c.opening), c.expected)
            << c.error << (c.opening ? " opening" : "");
    }
}

TEST(MciVerbs, OnlyTheFourTheGameSends) {
    for (const char16_t* command : {u"open \"x.mp3\" alias mp wait", u"play mp repeat", u"stop mp ",
                                    u"close mp ", u"  OPEN x.mp3", u"Close\tmp", u"play"}) {
        EXPECT_TRUE(tk::isGameMediaVerb(command));
    }
    for (const char16_t* command :
         {u"", u"   ", u"seek mp to start", u"status mp mode", u"set mp audio all off",
          u"sysinfo all quantity", u"opened x", u"playmp"}) {
        EXPECT_FALSE(tk::isGameMediaVerb(command));
    }
}

}  // namespace
