// The browser's sound system up to Web Audio: which file each call reads,
// what it hands the browser, and the results of the media commands. The
// browser's side is a recording stand-in; the page's own test plays them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/data/temp_folder.h"
#include "toolkit/paths.h"
#include "toolkit/text.h"
#include "toolkit/web/web_sound_system.h"

namespace {

namespace fs = std::filesystem;
using stagefile_test::readBytes;
using stagefile_test::TempFolder;
using stagefile_test::writeBytes;

// Tests of the browser sound system that run it against a RecordingAudio, which logs every call
// into a shared Recorded. The fixture writes sound files into a temporary folder and builds
// program-form names for them. Each test then drives playWave or sendMediaCommand and compares the
// results with what the recorder saw: effects as planar float samples, the beep on failure, media
// statuses with the browser call each one causes, and how decoded keys are refused.
struct Recorded {
    std::vector<tk::PlanarSound> effects;
    // The tests read only the newest entry after each command, so every browser call must append
    // exactly one string.
    std::vector<std::string> calls;            // "open 1", "play 1 repeat", ...
    std::vector<std::vector<char>> tuneBytes;  // handed over at each open
    // Holds one key per successful open, in step with tuneBytes; the tests compare keys and mark
    // one as undecodable.
    std::vector<std::string> keys;
    std::set<std::string> undecodable;  // keys the browser has failed to decode
};

class RecordingAudio final : public tk::WebAudio {
  public:
    explicit RecordingAudio(Recorded& record) : record_(record) {}
    void playEffect(const tk::PlanarSound& sound) override { record_.effects.push_back(sound); }
    bool openTune(int id, const std::string& key, const std::vector<char>& bytes) override {
        // A refused key returns before anything is recorded, so calls, tuneBytes and keys stay
        // unchanged and the step expects "".
        if (record_.undecodable.count(key)) return false;
        record_.calls.push_back("open " + std::to_string(id));
        record_.tuneBytes.push_back(bytes);
        record_.keys.push_back(key);
        return true;
    }
    void playTune(int id, bool repeat) override {
        record_.calls.push_back("play " + std::to_string(id) + (repeat ? " repeat" : ""));
    }
    void stopTune(int id) override { record_.calls.push_back("stop " + std::to_string(id)); }
    void closeTune(int id) override { record_.calls.push_back("close " + std::to_string(id)); }

  private:
    // This is a reference into the fixture. Members are destroyed in reverse order, so sound goes
    // before record and its closing calls still land in it.
    Recorded& record_;
};

// A PCM wave file of these sample bytes.
std::string waveFile(int channels, int bits, const std::string& samples) {
    // Writes a little-endian 32-bit value, as every RIFF field is stored.
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](int v) { return std::string{char(v), char(v >> 8)}; };
    constexpr int kRate = 22050;
    // Bytes per frame; for 2 channels of 16 bits that is 4, giving a byte rate of 22050 × 4 =
    // 88200.
    const int blockAlign = channels * bits / 8;
    const std::string format =
        u16(1) + u16(channels) + u32(kRate) + u32(kRate * blockAlign) + u16(blockAlign) + u16(bits);
    const std::string body = "WAVEfmt " + u32(std::uint32_t(format.size())) + format + "data" +
                             u32(std::uint32_t(samples.size())) + samples;
    // The RIFF size counts everything after its own field, which is the "WAVE" tag and both
    // chunks.
    return "RIFF" + u32(std::uint32_t(body.size())) + body;
}

class WebSound : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recorder writes into record, which the fixture owns.
        sound = std::make_unique<tk::WebSoundSystem>(std::make_unique<RecordingAudio>(record));
        // The real tune is needed to open successfully, while the other three files are each a way
        // for an open to fail or, for noise.mp3, to decode badly.
        writeBytes(dir / "bg.mp3", readBytes(fs::path(SKYJUMP_SOUNDS_DIR) / "bg.mp3"));
        writeBytes(dir / "noise.mp3", std::string(1000, '\x55'));
        writeBytes(dir / "empty.mp3", "");
        fs::create_directory(dir / "folder.mp3");
    }
    // "\dir\" + name, as the game builds its names (a doubled separator included).
    std::u16string programName(const std::string& name) const {
        return tk::withTrailingSeparator(tk::programPathFromNative(dir.path())) + u"\\" +
               tk::fromUtf8(name);
    }
    std::u16string openOf(const std::string& name, const std::string& alias = "mp") const {
        return u"open \"" + programName(name) + u"\" alias " + tk::fromUtf8(alias) + u" wait";
    }

    TempFolder dir;
    Recorded record;
    std::unique_ptr<tk::WebSoundSystem> sound;
};

TEST_F(WebSound, EffectsReachTheBrowserAsPlanarFloatSamples) {
    // 16-bit stereo: left -32768, 32767; right 16384, 0.
    writeBytes(dir / "stereo.wav",
               waveFile(2, 16, std::string("\x00\x80\x00\x40\xff\x7f\x00\x00", 8)));
    // The 8-bit samples are unsigned around 128: 0x00 → −1, 0x80 → 0, 0xff → 127/128.
    writeBytes(dir / "bytes.wav", waveFile(1, 8, std::string("\x00\x80\xff", 3)));
    ASSERT_TRUE(sound->playWave(programName("stereo.wav"), tk::kSoundAsync));
    ASSERT_TRUE(sound->playWave(programName("bytes.wav"), tk::kSoundAsync));
    ASSERT_EQ(record.effects.size(), 2u);

    const tk::PlanarSound& stereo = record.effects[0];
    EXPECT_EQ(stereo.rate, 22050);
    EXPECT_EQ(stereo.channels, 2);
    EXPECT_EQ(stereo.frames, 2);
    // Planar order puts all left frames first and then all right frames: −1, 32767/32768, then
    // 0.5, 0.
    EXPECT_EQ(stereo.samples, (std::vector<float>{-1.0f, 32767 / 32768.0f, 0.5f, 0.0f}));

    const tk::PlanarSound& bytes = record.effects[1];
    EXPECT_EQ(bytes.channels, 1);
    EXPECT_EQ(bytes.samples, (std::vector<float>{-1.0f, 0.0f, 127 / 128.0f}));
}

TEST_F(WebSound, AFileThatCannotPlayGivesTheBeepAndTheShippedEffectsPlay) {
    writeBytes(dir / "text.wav", "hello");
    const tk::PlanarSound beep = tk::planarSound(tk::defaultBeep());
    // A missing file, a non-wave file, a folder and an empty name each fail yet still play exactly
    // one effect, the default beep.
    for (const char* name : {"missing.wav", "text.wav", "folder.mp3", ""}) {
        record.effects.clear();
        EXPECT_FALSE(sound->playWave(programName(name), tk::kSoundAsync)) << name;
        ASSERT_EQ(record.effects.size(), 1u) << name;
        EXPECT_EQ(record.effects[0].samples, beep.samples) << name;
    }
    // "applous.WAV" checks that an upper-case extension is accepted.
    for (const char* name : {"box.wav", "applous.WAV", "jump.wav", "next.wav", "oop.wav"}) {
        const std::u16string shipped =
            tk::programPathFromNative(fs::path(SKYJUMP_SOUNDS_DIR)) + u"\\" + tk::fromUtf8(name);
        record.effects.clear();
        EXPECT_TRUE(sound->playWave(shipped, tk::kSoundAsync)) << name;
        ASSERT_EQ(record.effects.size(), 1u) << name;
        EXPECT_GT(record.effects[0].frames, 0) << name;
        EXPECT_EQ(record.effects[0].samples.size(),
                  std::size_t(record.effects[0].frames * record.effects[0].channels))
            << name;
    }
}

TEST_F(WebSound, MediaCommandsFollowTheAliasRules) {
    struct Step {
        std::u16string command;
        tk::MediaStatus expected;
        const char* call;  // what the browser is asked, "" for nothing
    };
    // The steps run in order, and each step's status depends on the aliases that the earlier steps
    // left open or closed.
    const Step steps[] = {
        {u"play mp repeat", tk::MediaStatus::AliasNotOpen, ""},
        {u"close mp ", tk::MediaStatus::AliasNotOpen, ""},
        {openOf("none.mp3"), tk::MediaStatus::CannotOpenFile, ""},
        {openOf(""), tk::MediaStatus::CannotOpenFile, ""},
        {openOf("empty.mp3"), tk::MediaStatus::CannotOpenFile, ""},
        {openOf("folder.mp3"), tk::MediaStatus::CannotOpenFile, ""},
        {openOf("bg.mp3"), tk::MediaStatus::Ok, "open 1"},
        {openOf("bg.mp3"), tk::MediaStatus::AliasInUse, ""},
        {u"play mp repeat", tk::MediaStatus::Ok, "play 1 repeat"},
        {u"PLAY MP", tk::MediaStatus::Ok, "play 1"},
        {u"play other", tk::MediaStatus::AliasNotOpen, ""},
        {u"seek mp to start", tk::MediaStatus::UnknownCommand, ""},
        {u"stop mp ", tk::MediaStatus::Ok, "stop 1"},
        {u"close mp ", tk::MediaStatus::Ok, "close 1"},
        {u"close mp ", tk::MediaStatus::AliasNotOpen, ""},
        {openOf("bg.mp3"), tk::MediaStatus::Ok, "open 2"},  // the alias is free again
        {openOf("bg.mp3", "other"), tk::MediaStatus::Ok, "open 3"},
        {u"close other", tk::MediaStatus::Ok, "close 3"},
        {u"stop mp", tk::MediaStatus::Ok, "stop 2"},
    };
    for (const Step& s : steps) {
        const std::size_t before = record.calls.size();
        EXPECT_EQ(sound->sendMediaCommand(s.command), s.expected) << tk::toUtf8(s.command);
        // An empty call means the command reached no browser method.
        const std::string call = record.calls.size() > before ? record.calls.back() : "";
        EXPECT_EQ(call, s.call) << tk::toUtf8(s.command);
    }
    // The browser gets the file's bytes, named alike for the same unchanged file.
    ASSERT_EQ(record.tuneBytes.size(), 3u);
    // The first open hands over the file's exact bytes.
    EXPECT_EQ(std::string(record.tuneBytes[0].begin(), record.tuneBytes[0].end()),
              readBytes(dir / "bg.mp3"));
    // Opening the same unchanged bg.mp3 twice gives the same key.
    EXPECT_EQ(record.keys[0], record.keys[1]);

    // The tune still open is closed with the sound system.
    sound.reset();
    EXPECT_EQ(record.calls.back(), "close 2");
}

TEST_F(WebSound, BytesTheBrowserCouldNotDecodeAreRefusedFromThenOn) {
    ASSERT_EQ(sound->sendMediaCommand(openOf("noise.mp3")), tk::MediaStatus::Ok);
    ASSERT_EQ(sound->sendMediaCommand(u"close mp"), tk::MediaStatus::Ok);
    // Marks the key of noise.mp3's bytes as one the browser failed to decode.
    record.undecodable.insert(record.keys.back());
    EXPECT_EQ(sound->sendMediaCommand(openOf("noise.mp3")), tk::MediaStatus::CannotOpenFile);
    // A refused open leaves the alias unopened.
    EXPECT_EQ(sound->sendMediaCommand(u"play mp"), tk::MediaStatus::AliasNotOpen);

    // Other bytes under the same name are another tune, decoded anew.
    writeBytes(dir / "noise.mp3", readBytes(fs::path(SKYJUMP_SOUNDS_DIR) / "bg.mp3"));
    // The changed contents give a new key that is not in undecodable, so the open succeeds.
    EXPECT_EQ(sound->sendMediaCommand(openOf("noise.mp3")), tk::MediaStatus::Ok);
}

}  // namespace
