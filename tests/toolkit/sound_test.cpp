// Media command strings, the wave reader and the sound system without a sound
// server: the results follow the command rules, and nothing waits or hangs.
// The tune's decoding and playing on a server are tested in tune_test.cpp.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "toolkit/media_command.h"
#include "toolkit/paths.h"
#include "toolkit/pulse/pulse_sound_system.h"
#include "toolkit/text.h"
#include "toolkit/wave_file.h"

namespace {

namespace fs = std::filesystem;
using Verb = tk::MediaCommand::Verb;
using Clock = std::chrono::steady_clock;

// Generous bound for calls that must not wait: a wait for a sound to end, or
// for a FIFO's writer, would never return at all.
constexpr auto kPromptly = std::chrono::seconds(5);

// Each command is converted from UTF-8 before parsing, so the Korean folder names and the
// ideographic space between words exercise text beyond ASCII; the aliases expected are lower case
// whatever the command's case, and an open without an alias expects the file name, lower-cased, as
// its alias.
TEST(MediaCommandParse, CommandsAsTheGameSendsThemAndVariants) {
    // The defaults let an invalid case give only its command and false; they are never compared,
    // because invalid cases stop at the presence check.
    struct Case {
        const char* command;
        bool valid;
        Verb verb = Verb::Open;
        const char* file = "";
        const char* alias = "";
        bool wait = false;
        bool repeat = false;
    };
    // "notify" after play is accepted and ignored, while "repeat" after stop, an unknown verb or
    // word, an empty quoted name and an unclosed quote must all give no command.
    const Case cases[] = {
        {R"(open "\app dir\bg.mp3" alias mp wait)", true, Verb::Open, R"(\app dir\bg.mp3)", "mp",
         true, false},
        {R"(open "\교실\새 폴더\bg.mp3" alias mp wait)", true, Verb::Open,
         R"(\교실\새 폴더\bg.mp3)", "mp", true, false},
        {"play mp repeat", true, Verb::Play, "", "mp", false, true},
        {"stop mp ", true, Verb::Stop, "", "mp", false, false},
        {"close mp ", true, Verb::Close, "", "mp", false, false},
        {"  OPEN   \"x.mp3\"   ALIAS   MP  ", true, Verb::Open, "x.mp3", "mp", false, false},
        {"Play Mp", true, Verb::Play, "", "mp", false, false},
        {"play\tmp\u3000repeat\r\n", true, Verb::Play, "", "mp", false, true},
        {"play mp notify", true, Verb::Play, "", "mp", false, false},
        {R"(open c:\a.mp3)", true, Verb::Open, R"(c:\a.mp3)", R"(c:\a.mp3)", false, false},
        {R"(open "C:\A.MP3")", true, Verb::Open, R"(C:\A.MP3)", R"(c:\a.mp3)", false, false},
        {"", false},
        {"   ", false},
        {"play", false},
        {"pause mp", false},
        {"play mp backwards", false},
        {"stop mp repeat", false},
        {"play \"\"", false},
        {R"(open "unclosed alias mp)", false},
        {R"(open "x.mp3" alias)", false},
        {R"(open "x.mp3" alias "")", false},
    };
    for (const Case& c : cases) {
        const auto parsed = tk::parseMediaCommand(tk::fromUtf8(c.command));
        ASSERT_EQ(parsed.has_value(), c.valid) << c.command;
        if (!c.valid) continue;
        EXPECT_EQ(parsed->verb, c.verb) << c.command;
        EXPECT_EQ(parsed->file, tk::fromUtf8(c.file)) << c.command;
        EXPECT_EQ(parsed->alias, tk::fromUtf8(c.alias)) << c.command;
        EXPECT_EQ(parsed->wait, c.wait) << c.command;
        EXPECT_EQ(parsed->repeat, c.repeat) << c.command;
    }
}

// Little-endian, as in a RIFF file: 0x1234 appends 0x34 and then 0x12.
void putU16(std::string& o, std::uint16_t v) {
    o += char(v & 0xff);
    o += char(v >> 8);
}

// Low half first, so the four bytes run from least to most significant.
void putU32(std::string& o, std::uint32_t v) {
    putU16(o, std::uint16_t(v & 0xffff));
    putU16(o, std::uint16_t(v >> 16));
}

// Builds a RIFF chunk: a four-character id, the body's size (not counting the pad), the body, then
// one zero pad byte when the size is odd; "abc" gives 4 + 4 + 3 + 1 = 12 bytes, with 3 as the
// stored size.
std::string chunk(const char* id, const std::string& body) {
    std::string o(id, 4);
    putU32(o, std::uint32_t(body.size()));
    o += body;
    if (body.size() % 2) o += '\0';
    return o;
}

// The 16-byte PCM format body: format, channels, rate, bytes per second, block and bits; for 2
// channels of 16 bits at 48000, the block is 4 and bytes per second 192000.
std::string fmtBody(std::uint16_t format, std::uint16_t channels, std::uint16_t bits,
                    std::uint32_t rate = 48000) {
    const std::uint16_t block = std::uint16_t(channels * bits / 8);
    std::string o;
    putU16(o, format);
    putU16(o, channels);
    putU32(o, rate);
    putU32(o, rate * block);
    putU16(o, block);
    putU16(o, bits);
    return o;
}

// The RIFF size counts the "WAVE" tag as well as the chunks, hence the 4.
std::string riff(const std::string& chunks) {
    std::string o("RIFF");
    putU32(o, std::uint32_t(4 + chunks.size()));
    return o + "WAVE" + chunks;
}

// 480 frames of silence, after an extra chunk that is to be skipped.
std::string wave(std::uint16_t format, std::uint16_t bits, std::uint16_t channels = 1) {
    // The LIST chunk comes first so that every reader test also skips an unknown chunk; 16-bit
    // stereo gives a data chunk of 480 * 2 * 16 / 8 = 1920 bytes.
    return riff(chunk("LIST", "INFO") + chunk("fmt ", fmtBody(format, channels, bits)) +
                chunk("data", std::string(480u * channels * bits / 8, '\0')));
}

// Reads from memory, so the reader is tested without any file.
std::optional<tk::WaveSound> readBytes(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    return tk::readWave(in);
}

TEST(WaveReader, TakesPlainPcmOf8Or16BitsAndWholeFramesOnly) {
    // 48 bytes: 24 frames of 16-bit mono or 48 of 8-bit mono, which the cases below expect.
    const std::string data48 = chunk("data", std::string(48, '\x7f'));
    // Format 0xfffe with an extension size of 22 and 22 zero bytes, making a 40-byte format body.
    std::string extensible = fmtBody(0xfffe, 2, 16);
    putU16(extensible, 22);
    extensible += std::string(22, '\0');
    // 16-bit stereo frames are 4 bytes; removing 7 of the 1920 data bytes leaves 1913, so 478
    // whole frames (1912 bytes) and one stray byte.
    std::string cutShort = wave(1, 16, 2);
    cutShort.resize(cutShort.size() - 7);  // the data chunk claims 7 bytes more than there are
    // frames of 0 means readWave must return nothing; rate defaults to the 48000 fmtBody writes.
    struct Case {
        const char* what;
        std::string bytes;
        int frames;  // 0: not playable
        int rate = 48000;
    };
    const Case cases[] = {
        {"16-bit mono", wave(1, 16), 480},
        {"16-bit stereo", wave(1, 16, 2), 480},
        {"8-bit mono", wave(1, 8), 480},
        {"8-bit stereo", wave(1, 8, 2), 480},
        {"cut short: the whole frames there are", cutShort, 478},
        {"odd-sized chunk before the format, with its pad byte",
         riff(chunk("junk", "abc") + chunk("fmt ", fmtBody(1, 1, 16)) + data48), 24},
        {"empty chunk before the data",
         riff(chunk("fmt ", fmtBody(1, 1, 16)) + chunk("fact", "") + data48), 24},
        {"format chunk longer than 16 bytes",
         riff(chunk("fmt ", fmtBody(1, 1, 8) + std::string(2, '\0')) + data48), 48},
        {"rate 1", riff(chunk("fmt ", fmtBody(1, 1, 8, 1)) + data48), 48, 1},
        {"highest rate", riff(chunk("fmt ", fmtBody(1, 1, 8, 384000)) + data48), 48, 384000},
        {"rate above the highest", riff(chunk("fmt ", fmtBody(1, 1, 8, 384001)) + data48), 0},
        {"rate 0", riff(chunk("fmt ", fmtBody(1, 1, 8, 0)) + data48), 0},
        {"32-bit PCM", wave(1, 32), 0},
        {"float samples", wave(3, 32), 0},
        {"extensible format header", riff(chunk("fmt ", extensible) + data48), 0},
        {"three channels", riff(chunk("fmt ", fmtBody(1, 3, 16)) + data48), 0},
        {"no channel", riff(chunk("fmt ", fmtBody(1, 0, 16)) + data48), 0},
        {"format chunk of 14 bytes", riff(chunk("fmt ", fmtBody(1, 1, 16).substr(0, 14)) + data48),
         0},
        {"data before the format", riff(data48 + chunk("fmt ", fmtBody(1, 1, 16))), 0},
        {"no data chunk", riff(chunk("fmt ", fmtBody(1, 1, 16))), 0},
        {"empty data chunk", riff(chunk("fmt ", fmtBody(1, 1, 16)) + chunk("data", "")), 0},
        {"less than one frame", riff(chunk("fmt ", fmtBody(1, 2, 16)) + chunk("data", "abc")), 0},
        {"a chunk claiming more than the file holds",
         riff(chunk("fmt ", fmtBody(1, 1, 16)) + "LIST\xff\xff\xff\xff" + data48), 0},
        {"not RIFF", "RIFX" + wave(1, 16).substr(4), 0},
        {"not WAVE", wave(1, 16).replace(8, 4, "AVI "), 0},
        {"header only", std::string("RIFF\0\0\0\0WAVE", 12), 0},
        {"text", "hello", 0},
        {"empty", "", 0},
    };
    // The sample bytes must be exactly the whole frames, so a partial frame at the end is dropped.
    for (const Case& c : cases) {
        const auto sound = readBytes(c.bytes);
        ASSERT_EQ(sound.has_value(), c.frames > 0) << c.what;
        if (!sound) continue;
        EXPECT_EQ(sound->rate, c.rate) << c.what;
        // Checked first so the size comparison below cannot pass trivially with a zero frame size.
        ASSERT_GT(sound->bytesPerFrame(), 0) << c.what;
        EXPECT_EQ(sound->samples.size(), std::size_t(c.frames * sound->bytesPerFrame())) << c.what;
    }
}

// The names include an upper-case extension, so file names are taken as they stand.
TEST(WaveReader, ReadsTheEffectsTheGameShips) {
    for (const char* name : {"box.wav", "applous.WAV", "jump.wav", "next.wav", "oop.wav"}) {
        const auto sound = tk::readWave(fs::path(SKYJUMP_SOUNDS_DIR) / name);
        ASSERT_TRUE(sound.has_value()) << name;
        EXPECT_EQ(sound->bitsPerSample, 16) << name;
        EXPECT_FALSE(sound->samples.empty()) << name;
    }
}

// 16-bit mono, at most half a second, a peak between an eighth and a third of full scale, starting
// at zero and ending within 1% of full scale.
TEST(WaveReader, BeepIsShortSoftAndFaded) {
    const tk::WaveSound beep = tk::defaultBeep();
    ASSERT_EQ(beep.bitsPerSample, 16);
    ASSERT_EQ(beep.channels, 1);
    // Two bytes per sample, as the asserts above ensure 16-bit mono.
    const std::size_t count = beep.samples.size() / 2;
    ASSERT_GT(count, 0u);
    EXPECT_LE(double(count) / beep.rate, 0.5);
    // Each byte goes through uint8_t first so a negative char is not sign-extended before the
    // little-endian halves are joined.
    auto sample = [&](std::size_t i) {
        return std::int16_t(std::uint16_t(std::uint8_t(beep.samples[2 * i])) |
                            std::uint16_t(std::uint8_t(beep.samples[2 * i + 1])) << 8);
    };
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(sample(i))));
    EXPECT_GT(peak, 32767 / 8);
    EXPECT_LE(peak, 32767 / 3);
    EXPECT_EQ(sample(0), 0);
    EXPECT_LE(std::abs(int(sample(count - 1))), 32767 / 100);
}

// A scratch folder for one test, removed with everything in it.
class ScratchFolder {
  public:
    // mkdtemp replaces the XXXXXX in place in name's buffer; on failure path_ stays empty and
    // isValid reports false.
    ScratchFolder() {
        std::string name = (fs::temp_directory_path() / "skyjump-sound-XXXXXX").string();
        if (::mkdtemp(name.data())) path_ = name;
    }
    // The error_code form keeps the destructor from throwing if removal fails.
    ~ScratchFolder() {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    // Not copyable, so two objects never remove the same folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sound system with no sound server to play on.
class SoundSystem : public ::testing::Test {
  protected:
    // Every test gets a fresh folder holding one playable wave, waves of unplayable formats, the
    // real tune, an mp3 of noise, a directory and two FIFOs named like sound files; a FIFO has no
    // writer, so anything that waits for one would never return.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("box.wav", wave(1, 16));
        write("deep.wav", wave(1, 32));
        write("float.wav", wave(3, 32));
        const std::string tune = fileBytes(SKYJUMP_TUNE_FILE);
        ASSERT_FALSE(tune.empty()) << SKYJUMP_TUNE_FILE;
        write("bg.mp3", tune);
        write("noise.mp3", std::string(1000, '\x55'));
        write("text.wav", "hello");
        ASSERT_TRUE(fs::create_directory(dir.path() / "folder.mp3"));
        // Any error creating the FIFO fails the set-up rather than leaving a plain file in its
        // place.
        ASSERT_EQ(::mkfifo((dir.path() / "fifo.wav").c_str(), 0644), 0);
        ASSERT_EQ(::mkfifo((dir.path() / "fifo.mp3").c_str(), 0644), 0);
        // Before the sound system connects: a server that is not there.
        const char* server = ::getenv("PULSE_SERVER");
        // Kept so TearDown can restore the variable exactly, or unset it if it was never set.
        if (server) savedServer = server;
        ::setenv("PULSE_SERVER", ("unix:" + (dir.path() / "no-server").string()).c_str(), 1);
        // Created only after PULSE_SERVER points at a socket path in the scratch folder that
        // nothing listens on.
        sound = std::make_unique<tk::PulseSoundSystem>();
    }
    // The sound system goes first, while PULSE_SERVER still names the missing server.
    void TearDown() override {
        sound.reset();
        if (savedServer) {
            ::setenv("PULSE_SERVER", savedServer->c_str(), 1);
        } else {
            ::unsetenv("PULSE_SERVER");
        }
    }
    // Binary mode keeps the wave bytes unchanged; a failed write reports the file's name.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream f(dir.path() / name, std::ios::binary);
        ASSERT_TRUE(f << bytes) << name;
    }
    // "\dir\" + name, as the game builds its names (a doubled separator included).
    std::u16string programName(const std::string& name) const {
        // The trailing separator plus the extra backslash yields the doubled separator the test
        // wants resolved.
        return tk::withTrailingSeparator(tk::programPathFromNative(dir.path())) + u"\\" +
               tk::fromUtf8(name);
    }

    // Declared first, so the folder is built before the sound system and removed only after it.
    ScratchFolder dir;
    std::optional<std::string> savedServer;
    std::unique_ptr<tk::PulseSoundSystem> sound;
};

TEST_F(SoundSystem, WaveFilesTheEffectPlayerCanPlay) {
    struct Case {
        const char* name;
        bool playable;
    };
    const Case cases[] = {{"box.wav", true},   {"deep.wav", false},    {"float.wav", false},
                          {"text.wav", false}, {"missing.wav", false}, {"folder.mp3", false},
                          {"fifo.wav", false}};
    // The whole loop, including the FIFO, must finish within kPromptly.
    const auto start = Clock::now();
    for (const Case& c : cases) {
        EXPECT_EQ(tk::readWave(dir.path() / c.name).has_value(), c.playable) << c.name;
    }
    EXPECT_FALSE(tk::readWave(fs::path()).has_value());
    EXPECT_LT(Clock::now() - start, kPromptly);
}

// No output is available, yet box.wav still returns true: the result depends on whether the file
// reads as a playable wave.
TEST_F(SoundSystem, PlayWaveReturnsAtOnceAndTellsWhetherTheFileItselfPlays) {
    const auto start = Clock::now();
    EXPECT_FALSE(sound->hasAudioOutput());
    EXPECT_FALSE(sound->playWave(programName("missing.wav"), tk::kSoundAsync));
    EXPECT_FALSE(sound->playWave(programName("deep.wav"), tk::kSoundAsync));
    EXPECT_FALSE(sound->playWave(programName("fifo.wav"), tk::kSoundAsync));
    EXPECT_TRUE(sound->playWave(programName("box.wav"), tk::kSoundAsync));
    // Playing the same sound again must also return at once.
    EXPECT_TRUE(sound->playWave(programName("box.wav"), tk::kSoundAsync));  // cuts itself off
    EXPECT_LT(Clock::now() - start, kPromptly);
}

TEST_F(SoundSystem, MediaCommandsFollowTheAliasRules) {
    const std::u16string open = u"open \"" + programName("bg.mp3") + u"\" alias mp wait";
    // Builds the same open command as open, for any file name.
    const auto openOf = [&](const std::string& name) {
        return u"open \"" + programName(name) + u"\" alias mp wait";
    };
    struct Step {
        std::u16string command;
        tk::MediaStatus expected;
    };
    // The steps run in order on one sound system and share its aliases, so a failed open must
    // leave "mp" unopened, close must free the alias for a later open, and one file may be open
    // under two aliases.
    const Step steps[] = {
        {u"play mp repeat", tk::MediaStatus::AliasNotOpen},
        {u"stop mp ", tk::MediaStatus::AliasNotOpen},
        {u"close mp ", tk::MediaStatus::AliasNotOpen},
        {openOf("none.mp3"), tk::MediaStatus::CannotOpenFile},
        {openOf(""), tk::MediaStatus::CannotOpenFile},
        {openOf("noise.mp3"), tk::MediaStatus::CannotOpenFile},
        {openOf("folder.mp3"), tk::MediaStatus::CannotOpenFile},
        {openOf("fifo.mp3"), tk::MediaStatus::CannotOpenFile},
        {openOf("box.wav"), tk::MediaStatus::CannotOpenFile},
        {u"play mp repeat", tk::MediaStatus::AliasNotOpen},
        {open, tk::MediaStatus::Ok},
        {open, tk::MediaStatus::AliasInUse},
        {u"play mp repeat", tk::MediaStatus::Ok},
        {u"PLAY MP REPEAT", tk::MediaStatus::Ok},
        {u"play other", tk::MediaStatus::AliasNotOpen},
        {u"stop mp ", tk::MediaStatus::Ok},
        {u"close mp ", tk::MediaStatus::Ok},
        {u"close mp ", tk::MediaStatus::AliasNotOpen},
        {open, tk::MediaStatus::Ok},  // the alias is free again
        {u"seek mp to start", tk::MediaStatus::UnknownCommand},
        {u"play mp", tk::MediaStatus::Ok},
        {u"close mp", tk::MediaStatus::Ok},
        {u"open \"" + programName("bg.mp3") + u"\" alias other", tk::MediaStatus::Ok},
        {open, tk::MediaStatus::Ok},  // two aliases of one file at once
        {u"close other", tk::MediaStatus::Ok},
        {u"close mp", tk::MediaStatus::Ok},
    };
    // All steps together, including the FIFO open, must finish within kPromptly.
    const auto start = Clock::now();
    for (const Step& s : steps) {
        EXPECT_EQ(sound->sendMediaCommand(s.command), s.expected) << tk::toUtf8(s.command);
    }
    EXPECT_LT(Clock::now() - start, kPromptly);
}

}  // namespace
