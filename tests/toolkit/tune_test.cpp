// The tune's decoder on the real bg.mp3, without any sound device: which files
// open, the length of a pass, the join of the loop, and damaged streams. Then,
// where PulseAudio is installed, the tune and the effects on a private null
// sink.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ci_skip.h"
#include "toolkit/paths.h"
#include "toolkit/pulse/pulse_sound_system.h"
#include "toolkit/pulse/tune_decoder.h"
#include "toolkit/text.h"

// The process environment, copied into the sound server's environment by NullSink.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using tk::TuneDecoder;
using Clock = std::chrono::steady_clock;

// One pass holds llround(32 * rate) frames at the decoder's rate, for example 1411200 frames at
// 44100.
constexpr double kTuneSeconds = 32.0;  // bg.mp3 is made for exactly this long

// The whole tune file, or an empty string if it cannot be read, which the tests assert against.
std::string tuneBytes() {
    std::ifstream in(SKYJUMP_TUNE_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A decoder over an in-memory copy, seekable and independent of the file system; the decoder takes
// ownership of the stream.
std::unique_ptr<TuneDecoder> decoderOver(const std::string& bytes) {
    return TuneDecoder::open(std::make_unique<std::istringstream>(bytes, std::ios::binary));
}

// Reads n frames (fewer at the end) in chunks of the given size.
std::vector<float> readFrames(TuneDecoder& decoder, std::int64_t frames,
                              std::int64_t chunkBytes = 1 << 16) {
    // Room for the frames asked for; the decoder writes its raw bytes straight into the float
    // buffer.
    std::vector<float> samples(size_t(frames) * TuneDecoder::kChannels);
    char* out = reinterpret_cast<char*>(samples.data());
    const std::int64_t wanted = frames * TuneDecoder::kBytesPerFrame;
    std::int64_t got = 0;
    while (got < wanted) {
        const std::int64_t n = decoder.read(out + got, std::min(chunkBytes, wanted - got));
        // A zero read means the end, so fewer frames come back when a pass ends first.
        if (n == 0) break;
        // Every read must return whole frames, whatever the chunk size.
        EXPECT_EQ(n % TuneDecoder::kBytesPerFrame, 0) << "a partial frame";
        got += n;
    }
    // Shrinks the buffer to the floats actually read, so callers can compare its size with what
    // they asked for.
    samples.resize(size_t(got / std::int64_t(sizeof(float))));
    return samples;
}

std::int64_t framesToEnd(TuneDecoder& decoder, std::int64_t chunkBytes = 1 << 16) {
    // At least one frame long, though each read asks for only chunkBytes.
    std::vector<char> buffer(
        size_t(std::max<std::int64_t>(chunkBytes, TuneDecoder::kBytesPerFrame)));
    std::int64_t total = 0;
    while (std::int64_t n = decoder.read(buffer.data(), chunkBytes)) total += n;
    return total / TuneDecoder::kBytesPerFrame;
}

// A scratch folder for one test, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string name = (fs::temp_directory_path() / "skyjump-tune-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder; on failure path_ stays empty
        // and isValid reports it.
        if (::mkdtemp(name.data())) path_ = name;
    }
    ~ScratchFolder() {
        std::error_code error;
        // The error_code overload keeps removal failures from throwing out of the destructor.
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

TEST(TuneDecoder, OpensOnlyRegularFilesWithAnMp3StreamAndNeverBlocks) {
    ScratchFolder dir;
    ASSERT_TRUE(dir.isValid());
    const std::string tune = tuneBytes();
    ASSERT_FALSE(tune.empty()) << SKYJUMP_TUNE_FILE;
    std::mt19937 random(7);
    std::string noise(65536, '\0');
    for (char& c : noise) c = char(random());
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream f(dir.path() / name, std::ios::binary);
        ASSERT_TRUE(f << bytes) << name;
    };
    write("tune.mp3", tune);
    // A fiftieth of the tune: a cut file must still open and decode its frames.
    write("cut.mp3", tune.substr(0, tune.size() / 50));
    write("empty.mp3", {});
    write("pattern.mp3", std::string(1000, '\x55'));
    write("noise.mp3", noise);
    // The explicit length keeps the embedded zero bytes; a WAVE header is not an MP3 stream and
    // must be refused.
    write("wave.mp3", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(40, '\0'));
    ASSERT_TRUE(fs::create_directory(dir.path() / "folder.mp3"));
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.mp3").c_str(), 0644), 0);
    // A link to nowhere must fail, while a link to the tune must open like the tune.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.mp3");
    fs::create_symlink(dir.path() / "tune.mp3", dir.path() / "link.mp3");

    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"tune.mp3", true},     {"cut.mp3", true},       {"link.mp3", true},
        {"missing.mp3", false}, {"empty.mp3", false},    {"pattern.mp3", false},
        {"noise.mp3", false},   {"wave.mp3", false},     {"folder.mp3", false},
        {"fifo.mp3", false},    {"dangling.mp3", false}, {"", false},
    };
    const auto start = Clock::now();
    for (const Case& c : cases) {
        // An empty name stands for the empty path.
        const fs::path path = *c.name ? dir.path() / c.name : fs::path();
        auto decoder = TuneDecoder::openFile(path);
        EXPECT_EQ(decoder != nullptr, c.opens) << c.name;
        if (decoder) {
            EXPECT_GT(decoder->sampleRate(), 0) << c.name;
            // Each file that opens must report a rate and yield at least one frame.
            EXPECT_GT(framesToEnd(*decoder), 0) << c.name;
        }
    }
    // Generous bound: opening a FIFO would never return at all.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

TEST(TuneDecoder, TakesOnlyAGoodSeekableStream) {
    // A null stream or one already bad is refused, while the intact in-memory tune is taken.
    EXPECT_FALSE(TuneDecoder::open(nullptr));
    auto failed = std::make_unique<std::istringstream>(tuneBytes(), std::ios::binary);
    failed->setstate(std::ios::badbit);
    EXPECT_FALSE(TuneDecoder::open(std::move(failed)));
    EXPECT_TRUE(decoderOver(tuneBytes()));
}

class TunePass : public ::testing::Test {
  protected:
    void SetUp() override {
        decoder = decoderOver(tuneBytes());
        ASSERT_TRUE(decoder);
        rate = decoder->sampleRate();
    }
    std::unique_ptr<TuneDecoder> decoder;
    int rate = 0;
};

TEST_F(TunePass, EveryPassIsTheTunesExactLengthWhateverTheReadSizes) {
    // Gapless decoding drops the encoder's delay and padding: without it each
    // pass would be about a thousand frames longer, a gap at every join.
    const std::int64_t expected = std::llround(kTuneSeconds * rate);
    // Read sizes from 9 bytes to 4 MiB; after each rewind the pass must come out the same length
    // however it is cut up.
    const std::int64_t chunks[] = {9, 8 * 441 + 3, 3840, 1 << 16, 1 << 22};
    for (std::int64_t chunk : chunks) {
        decoder->rewind();
        EXPECT_EQ(framesToEnd(*decoder, chunk), expected) << "chunks of " << chunk;
        // After each full pass the decoder reports itself finished.
        EXPECT_TRUE(decoder->finished());
    }
}

TEST_F(TunePass, WithoutLoopingItEndsForGoodUntilRewound) {
    const std::int64_t frames = framesToEnd(*decoder);
    char buffer[64];
    // Once a pass has ended without looping, further reads return nothing and no loop is counted.
    EXPECT_EQ(decoder->read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(decoder->finished());
    EXPECT_EQ(decoder->loopsDone(), 0);
    // Rewinding clears the finished state and gives a full pass again.
    decoder->rewind();
    EXPECT_FALSE(decoder->finished());
    EXPECT_EQ(framesToEnd(*decoder), frames);
}

// Frames in a row, from the first given, where both channels are near silent.
std::int64_t quietRun(const std::vector<float>& samples, std::int64_t from, int step) {
    // 1e-4 of full scale is 20 * log10(1e-4) = -80 dB.
    constexpr float kQuiet = 1e-4f;  // -80 dB
    const std::int64_t frames = std::int64_t(samples.size()) / TuneDecoder::kChannels;
    std::int64_t run = 0;
    // Steps forward by 1 or backward by -1 over interleaved left and right samples. It counts
    // frames until one has either channel at or above kQuiet, or until the samples run out.
    for (std::int64_t f = from; f >= 0 && f < frames; f += step, ++run) {
        if (std::fabs(samples[size_t(f) * 2]) >= kQuiet ||
            std::fabs(samples[size_t(f) * 2 + 1]) >= kQuiet) {
            break;
        }
    }
    return run;
}

TEST_F(TunePass, LoopingJoinsTheEndToTheBeginningWithoutAGap) {
    const std::int64_t pass = std::llround(kTuneSeconds * rate);
    // Half a second beyond the first pass, so the read crosses exactly one join.
    const std::int64_t after = rate / 2;
    decoder->setLooping(true);
    const std::vector<float> samples = readFrames(*decoder, pass + after);
    ASSERT_EQ(std::int64_t(samples.size()), (pass + after) * TuneDecoder::kChannels);
    // Exactly one loop done, and looping keeps the decoder from finishing.
    EXPECT_EQ(decoder->loopsDone(), 1);
    EXPECT_FALSE(decoder->finished());

    // After the join come the tune's first samples again, not a frame late.
    const size_t joined = size_t(pass) * TuneDecoder::kChannels;
    for (size_t i = 0; i < size_t(after) * TuneDecoder::kChannels; ++i) {
        // Frame for frame, the half second after the join equals the tune's first half second.
        ASSERT_NEAR(samples[joined + i], samples[i], 1e-6f) << "sample " << i << " after the join";
    }
    // The join adds no silence: the quiet frames across it are just the
    // tune's own quiet end and quiet start.
    const std::int64_t quietEnd = quietRun(samples, pass - 1, -1);
    const std::int64_t quietStart = quietRun(samples, 0, 1);
    // Counting forward from the first quiet frame before the join must cover the end's quiet
    // frames and the start's, nothing more. With 3 quiet frames at the end and 2 at the start the
    // run is 5; an inserted gap would make it longer.
    EXPECT_EQ(quietRun(samples, pass - quietEnd, 1), quietEnd + quietStart);
    // Under a twentieth of a second of quiet across the join, else the check above would prove
    // little.
    EXPECT_LT(quietEnd + quietStart, rate / 20) << "the tune itself ends or starts in silence";
    // No click: the step across the join is no larger than the steps around it.
    float largestStep = 0;
    // samples[i - 2] is the same channel one frame earlier. The largest such step within half a
    // second either side of the join, leaving out the join's own two steps, becomes the yardstick.
    for (size_t i = joined - size_t(after) * 2; i < joined + size_t(after) * 2; ++i) {
        if (i != joined && i != joined + 1) {
            largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 2]));
        }
    }
    for (size_t c = 0; c < 2; ++c) {
        // Each channel's step into the first frame after the join must not exceed that largest
        // ordinary step.
        EXPECT_LE(std::fabs(samples[joined + c] - samples[joined + c - 2]), largestStep)
            << "channel " << c;
    }
}

// A file whose reading fails for good once so many bytes were read: a
// damaged disk, or a file taken away while it plays. The stream marks the
// failure as a read error (its bad bit), not as the file's end.
class FailingBuffer : public std::streambuf {
  public:
    FailingBuffer(std::string bytes, std::size_t failAfter)
        : bytes_(std::move(bytes)), left_(failAfter) {
        // Starts with an empty get area, so the first read goes through underflow.
        setg(bytes_.data(), bytes_.data(), bytes_.data());
    }

  protected:
    int_type underflow() override {
        const std::size_t at = position();
        // The real end of the data is reported as end of file even with budget left, so a
        // failAfter at or past the size never fails.
        if (at >= bytes_.size()) return traits_type::eof();
        // Once the budget is spent, reading throws; the istream catches the exception and sets its
        // bad bit rather than its end-of-file bit.
        if (left_ == 0) throw std::ios_base::failure("the file can no longer be read");
        // Hands out at most 4096 bytes at a time and never more than the budget left, so the
        // failure falls exactly after failAfter bytes.
        const std::size_t n = std::min({kStep, left_, bytes_.size() - at});
        left_ -= n;
        // The get area always begins at the string's start, so gptr minus eback is the absolute
        // position.
        setg(bytes_.data(), bytes_.data() + at, bytes_.data() + at + n);
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode) override {
        // Turns a relative seek into an absolute one from the start, the current position or the
        // end.
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? off_type(position())
                                                          : off_type(bytes_.size());
        return seekpos(pos_type(base + offset), std::ios_base::in);
    }
    pos_type seekpos(pos_type target, std::ios_base::openmode) override {
        // Positions outside 0 to size fail with -1. A good seek empties the get area, so the next
        // read passes through underflow and its budget.
        if (target < 0 || std::size_t(target) > bytes_.size()) return pos_type(off_type(-1));
        char* at = bytes_.data() + std::size_t(target);
        setg(bytes_.data(), at, at);
        return target;
    }

  private:
    static constexpr std::size_t kStep = 4096;
    std::size_t position() const { return std::size_t(gptr() - eback()); }

    std::string bytes_;
    // Bytes left before reading fails; seeking back does not restore it, so bytes read twice count
    // twice.
    std::size_t left_;
};

class FailingStream : public std::istream {
  public:
    FailingStream(std::string bytes, std::size_t failAfter)
        : std::istream(nullptr), buffer_(std::move(bytes), failAfter) {
        rdbuf(&buffer_);
    }

  private:
    FailingBuffer buffer_;
};

TEST(TuneDecoder, AStreamThatFailsHalfwayEndsQuietlyEvenWhileLooping) {
    const std::string tune = tuneBytes();
    ASSERT_FALSE(tune.empty());
    for (bool looping : {false, true}) {
        // Reading fails once half of the file's bytes were delivered.
        auto decoder = TuneDecoder::open(std::make_unique<FailingStream>(tune, tune.size() / 2));
        ASSERT_TRUE(decoder);
        decoder->setLooping(looping);
        // With or without looping, the failure must end the stream: some frames, fewer than one
        // pass, and finished, rather than looping over an unreadable file.
        const std::int64_t frames = framesToEnd(*decoder);
        EXPECT_GT(frames, 0) << looping;
        EXPECT_LT(frames, std::llround(kTuneSeconds * decoder->sampleRate())) << looping;
        EXPECT_TRUE(decoder->finished()) << looping;
    }
}

// The full path of a program found on PATH, or nothing.
fs::path findExecutable(const std::string& name) {
    const char* path = ::getenv("PATH");
    std::istringstream folders(path ? path : "");
    // Splits PATH at colons, skips empty entries and returns the first executable match.
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // Polls every 50 ms; the condition is checked before the deadline, so one that already holds
    // returns true at once.
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A private PulseAudio server with a null sink, or nothing where PulseAudio
// is not installed.
class NullSink {
  public:
    explicit NullSink(const fs::path& folder) {
        const fs::path program = findExecutable("pulseaudio");
        // Both the server and pactl are needed; without either, pid_ stays 0 and running() is
        // false.
        if (program.empty() || findExecutable("pactl").empty()) return;
        socket_ = folder / "native";
        // The server's runtime path is the test's folder, and any inherited value is dropped so
        // the child sees only this one.
        const std::string runtime = "PULSE_RUNTIME_PATH=" + folder.string();
        std::vector<std::string> env{runtime};
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "PULSE_RUNTIME_PATH=", 19) != 0) env.emplace_back(*e);
        }
        // -n loads no default configuration, so the server holds only the null sink and the socket
        // given here. It stays in the foreground, so pid_ is the server itself, and it never exits
        // when idle.
        const std::vector<std::string> args{
            program.string(),
            "-n",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "--use-pid-file=no",
            "--load=module-null-sink sink_name=test",
            "--load=module-native-protocol-unix socket=" + socket_.string()};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's standard output goes to /dev/null.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                                        pointers(args).data(), pointers(env).data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = 0;
            return;
        }
        // The socket appears once the server listens; if it never does within 10 seconds,
        // running() reports false.
        waitFor([&] { return fs::exists(socket_); }, std::chrono::seconds(10));
    }
    ~NullSink() {
        // Kills and reaps the server only if it was spawned.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    NullSink(const NullSink&) = delete;
    NullSink& operator=(const NullSink&) = delete;

    bool running() const { return pid_ > 0 && fs::exists(socket_); }
    std::string address() const { return "unix:" + socket_.string(); }

    // "sample spec" of each playback stream, from pactl's short listing.
    std::vector<std::string> streams() const {
        // PULSE_SERVER points pactl at this server alone, and its error output is discarded.
        const std::string command =
            "PULSE_SERVER='" + address() + "' pactl list short sink-inputs 2>/dev/null";
        std::FILE* pactl = ::popen(command.c_str(), "r");
        if (!pactl) return {};
        std::string output;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pactl))
            output.append(buffer, n);
        ::pclose(pactl);
        std::vector<std::string> specs;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
            // The short listing is tab-separated and its fifth field is the sample spec; shorter
            // lines are skipped.
            if (fields.size() >= 5) specs.push_back(fields[4]);
        }
        return specs;
    }

    // Those of the streams whose sample spec names the format.
    std::vector<std::string> streams(const std::string& format) const {
        std::vector<std::string> specs = streams();
        // Keeps the specs containing the format text, for example float32le for the tune and s16le
        // for effects.
        std::erase_if(specs, [&](const std::string& s) { return s.find(format) == s.npos; });
        return specs;
    }

  private:
    static std::vector<char*> pointers(const std::vector<std::string>& strings) {
        std::vector<char*> result;
        // posix_spawn takes non-const pointers; the list ends with nullptr and stays valid only
        // while strings lives.
        for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
        result.push_back(nullptr);
        return result;
    }

    fs::path socket_;
    pid_t pid_ = 0;
};

std::string joined(const std::vector<std::string>& parts) {
    std::string result;
    // Joins the parts with commas for failure messages.
    for (const std::string& p : parts) result += (result.empty() ? "" : ", ") + p;
    return result;
}

bool mapsAMediaFramework() {
    std::ifstream maps("/proc/self/maps");
    const std::string all{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    // Searches the process's own memory map for GStreamer or Qt Multimedia library names.
    return all.find("libgst") != all.npos || all.find("libQt6Multimedia") != all.npos;
}

// A private sound server for one test; the test is skipped without PulseAudio.
class OnASoundServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<NullSink>(dir.path());
        if (!server->running()) SKIP_UNLESS_CI("no PulseAudio here");
        // Before the sound system connects: it keeps its first server.
        ::setenv("PULSE_SERVER", server->address().c_str(), 1);
    }
    // Unsets the variable so later tests do not reach a server that this test's NullSink has
    // killed.
    void TearDown() override { ::unsetenv("PULSE_SERVER"); }

    std::u16string folder() const {
        // A program-style path with a trailing separator, so file names can be appended directly
        // in media commands.
        return tk::withTrailingSeparator(tk::programPathFromNative(dir.path()));
    }

    ScratchFolder dir;
    std::unique_ptr<NullSink> server;
};

using std::chrono::milliseconds;

TEST_F(OnASoundServer, TunePlayingMakesOneFloatStreamAndClosingRemovesIt) {
    ASSERT_TRUE(fs::copy_file(SKYJUMP_TUNE_FILE, dir.path() / "bg.mp3"));
    // The command that opens the copied tune under the alias mp.
    const std::u16string open = u"open \"" + folder() + u"bg.mp3\" alias mp wait";
    // The tune's streams carry float samples and effects carry 16-bit ones, so the format tells
    // them apart.
    const auto tuneStreams = [&] { return server->streams("float32le"); };
    {
        tk::PulseSoundSystem sound;
        ASSERT_EQ(sound.sendMediaCommand(open), tk::MediaStatus::Ok);
        ASSERT_EQ(sound.sendMediaCommand(u"play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().size() == 1; }, milliseconds(8000)))
            << joined(server->streams());
        // A second play while playing returns Ok; stop then takes the stream away, and play brings
        // one back.
        EXPECT_EQ(sound.sendMediaCommand(u"play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_EQ(sound.sendMediaCommand(u"stop mp "), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().empty(); }, milliseconds(5000)));
        EXPECT_EQ(sound.sendMediaCommand(u"play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().size() == 1; }, milliseconds(8000)));
        EXPECT_EQ(sound.sendMediaCommand(u"close mp "), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().empty(); }, milliseconds(5000)))
            << joined(server->streams());
        // An effect is never taken for the tune: its samples are 16-bit.
        EXPECT_FALSE(sound.playWave(folder() + u"missing.wav", tk::kSoundAsync));
        EXPECT_TRUE(tuneStreams().empty());

        EXPECT_EQ(sound.sendMediaCommand(open), tk::MediaStatus::Ok);
        EXPECT_EQ(sound.sendMediaCommand(u"play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().size() == 1; }, milliseconds(8000)));
        EXPECT_FALSE(mapsAMediaFramework()) << "a media framework got loaded";
    }
    // The sound system's end releases a tune still playing.
    EXPECT_TRUE(waitFor([&] { return tuneStreams().empty(); }, milliseconds(5000)));
}

TEST_F(OnASoundServer, OneEffectAtATimeEachEndingByItself) {
    // Half a second of 16-bit mono silence, then the same file cut short.
    std::string wave = std::string("RIFF") + std::string(4, '\0') + "WAVEfmt ";
    const char fmt[] = {16, 0, 0, 0, 1, 0, 1, 0, char(0x80), char(0xbb),
                        0,  0, 0, 0, 0, 0, 2, 0, 16,         0};
    wave += std::string(fmt, sizeof fmt);
    constexpr int kBytes = 48000;
    // The data chunk's length, low byte first.
    const char size[] = {char(kBytes & 0xff), char(kBytes >> 8 & 0xff), 0, 0};
    wave += "data" + std::string(size, sizeof size);
    // short.wav holds 1000 data bytes though its header claims kBytes, so its playback must end at
    // the file's end.
    for (const auto& [name, body] : {std::pair{"half.wav", wave + std::string(kBytes, '\0')},
                                     std::pair{"short.wav", wave + std::string(1000, '\0')}}) {
        std::ofstream f(dir.path() / name, std::ios::binary);
        ASSERT_TRUE(f << body) << name;
    }
    const auto effectStreams = [&] { return server->streams("s16le"); };
    {
        tk::PulseSoundSystem sound;
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(sound.playWave(folder() + u"half.wav", tk::kSoundAsync));
            // Each new effect cuts off the one before, so there is never more than one 16-bit
            // stream.
            EXPECT_LE(effectStreams().size(), 1u) << "an effect was not cut off";
        }
        EXPECT_TRUE(waitFor([&] { return effectStreams().size() == 1; }, milliseconds(5000)));
        // The last half-second effect starts, then ends by itself.
        EXPECT_TRUE(waitFor([&] { return effectStreams().empty(); }, milliseconds(5000)))
            << "the effect did not end by itself";
        EXPECT_TRUE(sound.playWave(folder() + u"short.wav", tk::kSoundAsync));
        // A missing file returns false.
        EXPECT_FALSE(sound.playWave(folder() + u"missing.wav", tk::kSoundAsync));  // the beep
        EXPECT_TRUE(waitFor([&] { return effectStreams().empty(); }, milliseconds(5000)))
            << joined(server->streams());
        // Left playing when the sound system goes out of scope.
        EXPECT_TRUE(sound.playWave(folder() + u"half.wav", tk::kSoundAsync));
    }
    // The end of the sound system ends an effect still playing.
    EXPECT_TRUE(waitFor([&] { return effectStreams().empty(); }, milliseconds(5000)));
}

}  // namespace
