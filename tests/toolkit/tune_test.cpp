// The tune's decoder on the real bg.mp3, without any sound device: which files
// open, the length of a pass, the join of the loop, and damaged streams. Then,
// where PulseAudio is installed, the tune and the effects on a private null
// sink.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "toolkit/paths.h"
#include "toolkit/pulse_sound_system.h"
#include "toolkit/tune_decoder.h"

namespace {

using tk::TuneDecoder;

constexpr double kTuneSeconds = 32.0;  // bg.mp3 is made for exactly this long

QByteArray tuneBytes() {
    QFile file(QStringLiteral(SKYJUMP_TUNE_FILE));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

std::unique_ptr<TuneDecoder> decoderOver(const QByteArray& bytes) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return TuneDecoder::open(std::move(buffer));
}

// Reads n frames (fewer at the end) in chunks of the given size.
std::vector<float> readFrames(TuneDecoder& decoder, qint64 frames, qint64 chunkBytes = 1 << 16) {
    std::vector<float> samples(size_t(frames) * TuneDecoder::kChannels);
    char* out = reinterpret_cast<char*>(samples.data());
    const qint64 wanted = frames * TuneDecoder::kBytesPerFrame;
    qint64 got = 0;
    while (got < wanted) {
        const qint64 n = decoder.read(out + got, std::min(chunkBytes, wanted - got));
        if (n == 0) break;
        EXPECT_EQ(n % TuneDecoder::kBytesPerFrame, 0) << "a partial frame";
        got += n;
    }
    samples.resize(size_t(got / sizeof(float)));
    return samples;
}

qint64 framesToEnd(TuneDecoder& decoder, qint64 chunkBytes = 1 << 16) {
    std::vector<char> buffer(size_t(std::max<qint64>(chunkBytes, TuneDecoder::kBytesPerFrame)));
    qint64 total = 0;
    while (qint64 n = decoder.read(buffer.data(), chunkBytes)) total += n;
    return total / TuneDecoder::kBytesPerFrame;
}

TEST(TuneDecoder, OpensOnlyRegularFilesWithAnMp3StreamAndNeverBlocks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray tune = tuneBytes();
    ASSERT_FALSE(tune.isEmpty()) << SKYJUMP_TUNE_FILE;
    std::mt19937 random(7);
    QByteArray noise(65536, '\0');
    for (char& c : noise) c = char(random());
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("tune.mp3", tune);
    write("cut.mp3", tune.left(tune.size() / 50));
    write("empty.mp3", {});
    write("pattern.mp3", QByteArray(1000, '\x55'));
    write("noise.mp3", noise);
    write("wave.mp3", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, '\0'));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    ASSERT_EQ(::mkfifo(dir.filePath("fifo.mp3").toLocal8Bit().constData(), 0644), 0);
    ASSERT_EQ(::symlink(dir.filePath("nowhere").toLocal8Bit().constData(),
                        dir.filePath("dangling.mp3").toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::symlink(dir.filePath("tune.mp3").toLocal8Bit().constData(),
                        dir.filePath("link.mp3").toLocal8Bit().constData()),
              0);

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
    QElapsedTimer clock;
    clock.start();
    for (const Case& c : cases) {
        const QString path = *c.name ? dir.filePath(c.name) : QString();
        auto decoder = TuneDecoder::openFile(path);
        EXPECT_EQ(decoder != nullptr, c.opens) << c.name;
        if (decoder) {
            EXPECT_GT(decoder->sampleRate(), 0) << c.name;
            EXPECT_GT(framesToEnd(*decoder), 0) << c.name;
        }
    }
    // Generous bound: opening a FIFO would never return at all.
    EXPECT_LT(clock.elapsed(), 10000);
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
    const qint64 expected = std::llround(kTuneSeconds * rate);
    const qint64 chunks[] = {9, 8 * 441 + 3, 3840, 1 << 16, 1 << 22};
    for (qint64 chunk : chunks) {
        decoder->rewind();
        EXPECT_EQ(framesToEnd(*decoder, chunk), expected) << "chunks of " << chunk;
        EXPECT_TRUE(decoder->finished());
    }
}

TEST_F(TunePass, WithoutLoopingItEndsForGoodUntilRewound) {
    const qint64 frames = framesToEnd(*decoder);
    char buffer[64];
    EXPECT_EQ(decoder->read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(decoder->finished());
    EXPECT_EQ(decoder->loopsDone(), 0);
    decoder->rewind();
    EXPECT_FALSE(decoder->finished());
    EXPECT_EQ(framesToEnd(*decoder), frames);
}

// Frames in a row, from the first given, where both channels are near silent.
qint64 quietRun(const std::vector<float>& samples, qint64 from, int step) {
    constexpr float kQuiet = 1e-4f;  // -80 dB
    const qint64 frames = qint64(samples.size()) / TuneDecoder::kChannels;
    qint64 run = 0;
    for (qint64 f = from; f >= 0 && f < frames; f += step, ++run) {
        if (std::fabs(samples[size_t(f) * 2]) >= kQuiet ||
            std::fabs(samples[size_t(f) * 2 + 1]) >= kQuiet) {
            break;
        }
    }
    return run;
}

TEST_F(TunePass, LoopingJoinsTheEndToTheBeginningWithoutAGap) {
    const qint64 pass = std::llround(kTuneSeconds * rate);
    const qint64 after = rate / 2;
    decoder->setLooping(true);
    const std::vector<float> samples = readFrames(*decoder, pass + after);
    ASSERT_EQ(qint64(samples.size()), (pass + after) * TuneDecoder::kChannels);
    EXPECT_EQ(decoder->loopsDone(), 1);
    EXPECT_FALSE(decoder->finished());

    // After the join come the tune's first samples again, not a frame late.
    const size_t joined = size_t(pass) * TuneDecoder::kChannels;
    for (size_t i = 0; i < size_t(after) * TuneDecoder::kChannels; ++i) {
        ASSERT_NEAR(samples[joined + i], samples[i], 1e-6f) << "sample " << i << " after the join";
    }
    // The join adds no silence: the quiet frames across it are just the
    // tune's own quiet end and quiet start.
    const qint64 quietEnd = quietRun(samples, pass - 1, -1);
    const qint64 quietStart = quietRun(samples, 0, 1);
    EXPECT_EQ(quietRun(samples, pass - quietEnd, 1), quietEnd + quietStart);
    EXPECT_LT(quietEnd + quietStart, rate / 20) << "the tune itself ends or starts in silence";
    // No click: the step across the join is no larger than the steps around it.
    float largestStep = 0;
    for (size_t i = joined - size_t(after) * 2; i < joined + size_t(after) * 2; ++i) {
        if (i != joined && i != joined + 1) {
            largestStep = std::max(largestStep, std::fabs(samples[i] - samples[i - 2]));
        }
    }
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_LE(std::fabs(samples[joined + c] - samples[joined + c - 2]), largestStep)
            << "channel " << c;
    }
}

// A file whose reading fails for good once so many bytes were read: a
// damaged disk, or a file taken away while it plays.
class FailingBuffer : public QBuffer {
  public:
    explicit FailingBuffer(qint64 failAfter) : left_(failAfter) {}

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (left_ <= 0) return -1;
        const qint64 n = QBuffer::readData(data, std::min(maxSize, left_));
        left_ -= std::max<qint64>(n, 0);
        return n;
    }

  private:
    qint64 left_;
};

TEST(TuneDecoder, AStreamThatFailsHalfwayEndsQuietlyEvenWhileLooping) {
    const QByteArray tune = tuneBytes();
    ASSERT_FALSE(tune.isEmpty());
    for (bool looping : {false, true}) {
        auto input = std::make_unique<FailingBuffer>(tune.size() / 2);
        input->setData(tune);
        input->open(QIODevice::ReadOnly);
        auto decoder = TuneDecoder::open(std::move(input));
        ASSERT_TRUE(decoder);
        decoder->setLooping(looping);
        const qint64 frames = framesToEnd(*decoder);
        EXPECT_GT(frames, 0) << looping;
        EXPECT_LT(frames, std::llround(kTuneSeconds * decoder->sampleRate())) << looping;
        EXPECT_TRUE(decoder->finished()) << looping;
    }
}

// A private PulseAudio server with a null sink, or nothing where PulseAudio
// is not installed.
class NullSink {
  public:
    explicit NullSink(const QString& folder) : folder_(folder) {
        const QString program = QStandardPaths::findExecutable("pulseaudio");
        if (program.isEmpty() || QStandardPaths::findExecutable("pactl").isEmpty()) return;
        socket_ = folder + "/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_RUNTIME_PATH", folder);
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                "--load=module-null-sink sink_name=test",
                                "--load=module-native-protocol-unix socket=" + socket_});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && !QFileInfo(socket_).exists()) QThread::msleep(50);
    }
    ~NullSink() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.kill();
        server_.waitForFinished(5000);
    }
    bool running() const { return !socket_.isEmpty() && QFileInfo(socket_).exists(); }
    QString address() const { return "unix:" + socket_; }

    // "sample spec" of each playback stream, from pactl's short listing.
    QStringList streams() const {
        QProcess pactl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", address());
        pactl.setProcessEnvironment(env);
        pactl.start("pactl", {"list", "short", "sink-inputs"});
        pactl.waitForFinished(5000);
        QStringList specs;
        for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
            const QStringList fields = line.split('\t');
            if (fields.size() >= 5) specs << fields[4];
        }
        return specs;
    }

  private:
    QString folder_;
    QString socket_;
    QProcess server_;
};

bool mapsAMediaFramework() {
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = maps.readAll();
    return all.contains("libgst") || all.contains("libQt6Multimedia");
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

// A private sound server for one test; the test is skipped without PulseAudio.
class OnASoundServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<NullSink>(dir.path());
        if (!server->running()) GTEST_SKIP() << "no PulseAudio here";
        // Before the sound system connects: it keeps its first server.
        qputenv("PULSE_SERVER", server->address().toUtf8());
    }

    QTemporaryDir dir;
    std::unique_ptr<NullSink> server;
};

TEST_F(OnASoundServer, TunePlayingMakesOneFloatStreamAndClosingRemovesIt) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(SKYJUMP_TUNE_FILE), dir.filePath("bg.mp3")));
    const QString folder = tk::withTrailingSeparator(tk::programPathFromNative(dir.path()));
    const QString open = "open \"" + folder + "bg.mp3\" alias mp wait";
    const auto tuneStreams = [&] { return server->streams().filter("float32le"); };
    {
        tk::PulseSoundSystem sound;
        ASSERT_EQ(sound.sendMediaCommand(open), tk::MediaStatus::Ok);
        ASSERT_EQ(sound.sendMediaCommand("play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().size() == 1; }, 8000))
            << server->streams().join(", ").toStdString();
        EXPECT_EQ(sound.sendMediaCommand("play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_EQ(sound.sendMediaCommand("stop mp "), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().isEmpty(); }, 5000));
        EXPECT_EQ(sound.sendMediaCommand("play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().size() == 1; }, 8000));
        EXPECT_EQ(sound.sendMediaCommand("close mp "), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().isEmpty(); }, 5000))
            << server->streams().join(", ").toStdString();
        // An effect is never taken for the tune: its samples are 16-bit.
        EXPECT_FALSE(sound.playWave(folder + "missing.wav", tk::kSoundAsync));
        EXPECT_TRUE(tuneStreams().isEmpty());

        EXPECT_EQ(sound.sendMediaCommand(open), tk::MediaStatus::Ok);
        EXPECT_EQ(sound.sendMediaCommand("play mp repeat"), tk::MediaStatus::Ok);
        EXPECT_TRUE(waitFor([&] { return tuneStreams().size() == 1; }, 8000));
        EXPECT_FALSE(mapsAMediaFramework()) << "a media framework got loaded";
    }
    // The sound system's end releases a tune still playing.
    EXPECT_TRUE(waitFor([&] { return tuneStreams().isEmpty(); }, 5000));
}

TEST_F(OnASoundServer, OneEffectAtATimeEachEndingByItself) {
    // Half a second of 16-bit mono silence, then the same file cut short.
    QByteArray wave = "RIFF" + QByteArray(4, '\0') + "WAVEfmt ";
    const char fmt[] = {16, 0, 0, 0, 1, 0, 1, 0, char(0x80), char(0xbb),
                        0,  0, 0, 0, 0, 0, 2, 0, 16,         0};
    wave += QByteArray(fmt, sizeof fmt);
    const int bytes = 48000;
    wave += "data" + QByteArray::fromRawData(reinterpret_cast<const char*>(&bytes), 4);
    for (const auto& [name, body] : {std::pair{"half.wav", wave + QByteArray(bytes, '\0')},
                                     std::pair{"short.wav", wave + QByteArray(1000, '\0')}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    const QString folder = tk::withTrailingSeparator(tk::programPathFromNative(dir.path()));
    const auto effectStreams = [&] { return server->streams().filter("s16le"); };
    {
        tk::PulseSoundSystem sound;
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(sound.playWave(folder + "half.wav", tk::kSoundAsync));
            EXPECT_LE(effectStreams().size(), 1) << "an effect was not cut off";
        }
        EXPECT_TRUE(waitFor([&] { return effectStreams().size() == 1; }, 5000));
        EXPECT_TRUE(waitFor([&] { return effectStreams().isEmpty(); }, 5000))
            << "the effect did not end by itself";
        EXPECT_TRUE(sound.playWave(folder + "short.wav", tk::kSoundAsync));
        EXPECT_FALSE(sound.playWave(folder + "missing.wav", tk::kSoundAsync));  // the beep
        EXPECT_TRUE(waitFor([&] { return effectStreams().isEmpty(); }, 5000))
            << server->streams().join(", ").toStdString();
        EXPECT_TRUE(sound.playWave(folder + "half.wav", tk::kSoundAsync));
    }
    // The end of the sound system ends an effect still playing.
    EXPECT_TRUE(waitFor([&] { return effectStreams().isEmpty(); }, 5000));
}

}  // namespace
