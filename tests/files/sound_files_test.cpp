// The sound effects and the tune as committed: formats the players accept, no clicks at the
// edges, matched loudness, and a tune long enough to loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace files_test {
namespace {

// Holds the fmt fields and the data samples, which are always read as signed 16-bit whatever bits
// says; format 1 is PCM.
struct Wav {
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;  // interleaved

    // With zero channels this returns 0 instead of dividing by zero.
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Walks the RIFF chunks; tolerates extra chunks, as players do.
Wav parseWav(const std::string& bytes) {
    // The 12-byte RIFF header must carry "RIFF" at 0 and "WAVE" at 8; the size field at 4 is not
    // used.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        throw std::runtime_error("not a RIFF WAVE file");
    }
    Wav wav;
    bool haveFmt = false, haveData = false;
    std::size_t at = 12;
    // Each chunk is a 4-byte id, a 4-byte little-endian size and its body; fewer than 8 leftover
    // bytes end the walk.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // A body longer than the remaining bytes means the file was cut short.
        if (body + size > bytes.size())
            throw std::runtime_error("chunk " + id + " runs past the end");
        if (id == "fmt ") {
            wav.format = static_cast<int>(le(bytes, body, 2));
            wav.channels = static_cast<int>(le(bytes, body + 2, 2));
            wav.rate = static_cast<int>(le(bytes, body + 4, 4));
            // Byte rate and block align sit at offsets 8 to 13, so bits per sample is read at
            // offset 14.
            wav.bits = static_cast<int>(le(bytes, body + 14, 2));
            haveFmt = true;
        } else if (id == "data") {
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                // Each byte pair is cast to int16, so 0xFFFF becomes -1; an odd final byte is
                // ignored.
                wav.samples.push_back(static_cast<std::int16_t>(le(bytes, body + i, 2)));
            }
            haveData = true;
        }
        // Odd-sized chunks are followed by one pad byte: a 5-byte body puts the next chunk 6 bytes
        // on.
        at = body + size + (size & 1);
    }
    // Both chunks are required, in any order and among any others.
    if (!haveFmt || !haveData) throw std::runtime_error("fmt or data chunk missing");
    return wav;
}

// Amplitude relative to full scale in decibels: 0.5 gives about -6.02 dB. The floor of 1e-9 makes
// silence -180 dB instead of minus infinity.
double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

double peakDb(const Wav& wav) {
    int peak = 0;
    for (std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Dividing by 32768 puts a sample of -32768 at exactly 0 dB.
    return toDb(peak / 32768.0);
}

// Loudest RMS over any 100 ms window, all channels together: how loud the sound gets.
double loudestRmsDb(const Wav& wav) {
    // At 48000 Hz stereo the window is 4800 frames, that is 9600 samples, and the hop is 10 ms,
    // that is 960 samples.
    const std::size_t window = static_cast<std::size_t>(wav.rate / 10) * wav.channels;
    const std::size_t hop = static_cast<std::size_t>(wav.rate / 100) * wav.channels;
    double best = 0.0;
    for (std::size_t start = 0; start < wav.samples.size(); start += hop) {
        const std::size_t end = std::min(wav.samples.size(), start + window);
        double sum = 0.0;
        for (std::size_t i = start; i < end; ++i) {
            const double v = wav.samples[i] / 32768.0;
            sum += v * v;
        }
        // A short final window is still divided by the full window length, so it reads quieter
        // than its samples alone.
        best = std::max(best, std::sqrt(sum / window));
        // Stops once a window has reached the last sample.
        if (end == wav.samples.size()) break;
    }
    return toDb(best);
}

// Frame indices are multiplied by the channel count, so the range is in frames and must lie within
// frames().
int largestAbs(const Wav& wav, std::size_t firstFrame, std::size_t frameCount) {
    int m = 0;
    for (std::size_t f = firstFrame; f < firstFrame + frameCount; ++f) {
        for (int c = 0; c < wav.channels; ++c) {
            m = std::max(m, std::abs(static_cast<int>(wav.samples[f * wav.channels + c])));
        }
    }
    return m;
}

// The effects are levelled to the same loudness, with headroom under full scale.
constexpr double kLoudnessDb = -14.0;
// The loudest 100 ms must be within 1 dB of -14 dB.
constexpr double kLoudnessToleranceDb = 1.0;
// The peak must stay at or under -3 dB, with 0.05 dB allowed for rounding, and at or over -12 dB.
constexpr double kPeakCeilingDb = -3.0;
constexpr double kPeakFloorDb = -12.0;

// The same effect names the app folder check expects beside the program.
const char* const kEffects[] = {"box.wav", "applous.WAV", "jump.wav", "next.wav", "oop.wav"};

class EffectFile : public ::testing::TestWithParam<const char*> {
  protected:
    // Reads the effect named by the test parameter from the committed sounds folder.
    Wav load() const { return parseWav(readBytes(kAssetsDir / "sounds" / GetParam())); }
};

TEST_P(EffectFile, IsShort16BitPcmAt48kHz) {
    const Wav wav = load();
    EXPECT_EQ(wav.format, 1);  // PCM: the effect player plays nothing else
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << wav.channels;
    ASSERT_GT(wav.frames(), 0u);
    // 4800 frames at 48000 Hz is 0.1 s, the shortest allowed; 3 s is the longest.
    const double seconds = static_cast<double>(wav.frames()) / wav.rate;
    EXPECT_GE(seconds, 0.1);
    EXPECT_LE(seconds, 3.0);
}

TEST_P(EffectFile, StartsAndEndsInSilenceWithoutAClick) {
    const Wav wav = load();
    // One millisecond is 48 frames at 48 kHz.
    const std::size_t oneMs = static_cast<std::size_t>(wav.rate / 1000);
    // More than 2 ms keeps both edge windows inside the file and stops frames() - oneMs from
    // wrapping below zero.
    ASSERT_GT(wav.frames(), 2 * oneMs);
    // The outermost samples sit at zero; the first and last millisecond stay quiet (a fade).
    EXPECT_LE(largestAbs(wav, 0, 1), 16);
    EXPECT_LE(largestAbs(wav, wav.frames() - 1, 1), 16);
    EXPECT_LE(largestAbs(wav, 0, oneMs), 3277);  // 10 % of full scale
    EXPECT_LE(largestAbs(wav, wav.frames() - oneMs, oneMs), 3277);
}

TEST_P(EffectFile, LoudnessAndPeakAreMatched) {
    const Wav wav = load();
    // Loudness uses the loudest 100 ms window, so quiet tails do not pull the level down.
    EXPECT_NEAR(loudestRmsDb(wav), kLoudnessDb, kLoudnessToleranceDb);
    EXPECT_LE(peakDb(wav), kPeakCeilingDb + 0.05);
    EXPECT_GE(peakDb(wav), kPeakFloorDb);
}

INSTANTIATE_TEST_SUITE_P(Sounds, EffectFile, ::testing::ValuesIn(kEffects), [](const auto& info) {
    // Test names may not contain '.', so box.wav becomes box_wav.
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST(WavParser, RejectsTruncatedAndForeignFiles) {
    const std::string good = readBytes(kAssetsDir / "sounds" / "box.wav");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"data chunk cut short", good.substr(0, good.size() / 2)},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(parseWav(c.bytes), std::runtime_error) << c.what;
    }
    EXPECT_NO_THROW(parseWav(good));
}

// ---------------------------------------------------------------- the tune

struct Mp3Stream {
    // Reaches the caller only once every frame shares the same sample rate.
    int rate = 0;
    long frames = 0;  // audio frames, the Info frame not counted
    long samplesPerFrame = 0;
    long encoderDelay = 0;  // from the LAME tag, when there is one
    long padding = 0;

    double seconds() const {
        // Length without the decoder's added samples: 1000 frames of 1152 with delay 576 and
        // padding 1000 gives 1150424 samples, about 26.09 s at 44100 Hz.
        return static_cast<double>(frames * samplesPerFrame - encoderDelay - padding) / rate;
    }
};

// Walks the MPEG audio frame headers from the first byte to the last. Every byte must belong to
// a frame (or to an ID3 tag at either end), so a damaged or truncated file is caught.
Mp3Stream walkMp3(const std::string& b) {
    // Layer III bitrates in kbit/s by header index; index 0 and 15 are rejected before these are
    // read.
    static const int kBitrateV1[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                     112, 128, 160, 192, 224, 256, 320};
    static const int kBitrateV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them.
    static const int kRateV1[] = {44100, 48000, 32000};
    // b.at throws out_of_range on a read past the string.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b.at(i)); };

    std::size_t at = 0;
    if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
        // The ID3v2 size is 28 bits spread over four bytes of 7 bits each: 00 00 02 01 gives 257,
        // so the audio starts at byte 267.
        at = 10 + ((byte(6) & 0x7F) << 21 | (byte(7) & 0x7F) << 14 | (byte(8) & 0x7F) << 7 |
                   (byte(9) & 0x7F));
    }
    std::size_t end = b.size();
    // A 128-byte ID3v1 tag starting "TAG" at the end is left out of the walk.
    if (end >= 128 && b.compare(end - 128, 3, "TAG") == 0) end -= 128;

    Mp3Stream s;
    bool first = true;
    while (at < end) {
        // A frame header starts with eleven set bits: 0xFF, then the top three bits of the next
        // byte.
        if (at + 4 > end || byte(at) != 0xFF || (byte(at + 1) & 0xE0) != 0xE0) {
            throw std::runtime_error("no frame header at byte " + std::to_string(at));
        }
        const int version = (byte(at + 1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (byte(at + 1) >> 1) & 3;    // 1: Layer III
        const int bitrateIndex = byte(at + 2) >> 4;
        const int rateIndex = (byte(at + 2) >> 2) & 3;
        const int pad = (byte(at + 2) >> 1) & 1;
        // Channel mode 3 is single channel.
        const bool mono = (byte(at + 3) >> 6) == 3;
        // Rejected: version 1 (reserved), bitrate 0 (free format), bitrate 15, and rate index 3
        // (reserved).
        if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
            rateIndex == 3) {
            throw std::runtime_error("bad frame header at byte " + std::to_string(at));
        }
        const bool v1 = version == 3;
        // MPEG-2 with rate index 1 gives 48000 shifted right by one, that is 24000 Hz.
        const int rate = kRateV1[rateIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
        const int bitrate = (v1 ? kBitrateV1 : kBitrateV2)[bitrateIndex] * 1000;
        // 128 kbit/s at 44100 Hz in MPEG-1 gives 144 * 128000 / 44100 = 417 bytes after integer
        // division, or 418 with the pad bit.
        const std::size_t length = static_cast<std::size_t>((v1 ? 144 : 72) * bitrate / rate + pad);
        if (s.rate != 0 && rate != s.rate) throw std::runtime_error("sample rate changes");
        s.rate = rate;
        // MPEG-2 and 2.5 frames hold half as many samples, which is why their length factor is 72
        // rather than 144.
        s.samplesPerFrame = v1 ? 1152 : 576;

        // The Info or Xing tag follows the 4-byte header and the side information: 32 bytes for
        // MPEG-1 stereo and 17 for mono, 17 and 9 for MPEG-2.
        const std::size_t tag = at + 4 + (v1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
        const bool info = first && tag + 4 <= end &&
                          (b.compare(tag, 4, "Info") == 0 || b.compare(tag, 4, "Xing") == 0);
        if (info) {
            // The LAME extension after the Xing part holds the encoder delay and padding.
            const std::uint32_t flags = static_cast<std::uint32_t>(byte(tag + 7));
            std::size_t lame = tag + 8;
            if (flags & 1) lame += 4;
            if (flags & 2) lame += 4;
            if (flags & 4) lame += 100;
            if (flags & 8) lame += 4;
            if (lame + 24 <= at + length && b.compare(lame, 4, "LAME") == 0) {
                const std::size_t d = lame + 21;
                // Delay and padding are two 12-bit values packed into three bytes: 0x24 0x06 0x40
                // gives delay 576 and padding 1600.
                s.encoderDelay = (byte(d) << 4) | (byte(d + 1) >> 4);
                s.padding = ((byte(d + 1) & 0x0F) << 8) | byte(d + 2);
            }
        } else {
            // Only audio frames are counted; the first frame holding the tag is left out.
            ++s.frames;
        }
        first = false;
        at += length;
    }
    // A last frame whose length runs past the end leaves at beyond end.
    if (at != end) throw std::runtime_error("last frame runs past the end of the file");
    // A stream with nothing but the tag frame is rejected.
    if (s.frames == 0) throw std::runtime_error("no audio frames");
    return s;
}

TEST(TuneFile, IsAnUnbrokenMp3StreamOf20To40Seconds) {
    const Mp3Stream s = walkMp3(readBytes(kAssetsDir / "sounds" / "bg.mp3"));
    EXPECT_GE(s.seconds(), 20.0);
    EXPECT_LE(s.seconds(), 40.0);
    // The gapless information is what lets a player loop it without a hole.
    EXPECT_GT(s.encoderDelay, 0);
    EXPECT_LT(s.encoderDelay + s.padding, 2 * s.samplesPerFrame);
}

TEST(Mp3Walker, RejectsDamagedStreams) {
    const std::string good = readBytes(kAssetsDir / "sounds" / "bg.mp3");
    // The first byte is set to zero, which breaks either the frame sync or the ID3 marker that
    // comes first.
    std::string brokenHeader = good;
    brokenHeader[0] = 0x00;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not MPEG audio", "RIFF" + good.substr(4)},
        {"a frame header destroyed", brokenHeader},
        {"truncated inside the last frame", good.substr(0, good.size() - 10)},
        {"stray bytes after the last frame", good + "xyz"},
    };
    for (const Case& c : cases) {
        // std::exception also catches the out_of_range that b.at or le can throw.
        EXPECT_THROW(walkMp3(c.bytes), std::exception) << c.what;
    }
    EXPECT_NO_THROW(walkMp3(good));
}

}  // namespace
}  // namespace files_test
