/*
 * Reads uncompressed PCM WAVE sounds from a file or a stream, and makes a short default beep in
 * the same WaveSound form. readWave walks the RIFF chunks in order: a "fmt " chunk must come
 * before "data", and the sound is returned at the first "data" chunk, trimmed to whole frames.
 * Every read and seek is bounded by what is left of the stream, so a chunk size larger than the
 * data cannot make it read past the end.
 */
#include "toolkit/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string_view>
#include <system_error>

namespace tk {

namespace {

// The beep lasts 48000 × 0.15 = 7200 samples, and each fade takes 480 of them.
constexpr int kBeepRate = 48000;
constexpr double kBeepSeconds = 0.15;
constexpr double kBeepHz = 880.0;
constexpr double kBeepLevel = 0.25;                // soft: a quarter of full scale
constexpr int kBeepFadeSamples = kBeepRate / 100;  // 10 ms in and out
constexpr std::uint32_t kHighestRate = 384000;
constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFormatBytes = 16;

// Little-endian. Each byte goes through uint8_t first so that a negative char does not sign-extend
// into the higher bits.
std::uint32_t u32(const char* p) {
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
           std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

std::uint16_t u16(const char* p) {
    return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}

// Up to n bytes from the stream; fewer at its end.
std::vector<char> readBytes(std::istream& in, std::uint64_t n) {
    std::vector<char> bytes(n);
    in.read(bytes.data(), std::streamsize(n));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

bool startsWith(const std::vector<char>& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

std::optional<WaveSound> readWave(const std::filesystem::path& nativePath) {
    std::error_code error;
    // The error_code overload does not throw: a missing path or a folder simply gives no sound.
    if (nativePath.empty() || !std::filesystem::is_regular_file(nativePath, error)) {
        return std::nullopt;
    }
    std::ifstream file(nativePath, std::ios::binary);
    if (!file) return std::nullopt;
    return readWave(file);
}

std::optional<WaveSound> readWave(std::istream& in) {
    // What is left of the stream: no chunk is ever read past its end.
    const std::istream::pos_type start = in.tellg();
    // tellg gives -1 on a failed stream. The end is measured once, then the position returns to
    // where reading began.
    if (start < 0 || !in.seekg(0, std::ios::end)) return std::nullopt;
    const std::uint64_t end = std::uint64_t(in.tellg());
    in.seekg(start);
    std::uint64_t at = std::uint64_t(start);
    // Clamped at the end: a huge chunk size seeks to the end, and the next header read comes up
    // short and fails.
    const auto skip = [&](std::uint64_t n) {
        at = std::min(end, at + n);
        in.seekg(std::streamoff(at));
    };

    const std::vector<char> head = readBytes(in, kRiffHeaderBytes);
    at += head.size();
    if (head.size() < kRiffHeaderBytes || !startsWith(head, "RIFF") ||
        std::string_view(head.data() + 8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<WaveSound> sound;
    while (true) {
        const std::vector<char> chunk = readBytes(in, kChunkHeaderBytes);
        at += chunk.size();
        if (chunk.size() < kChunkHeaderBytes) return std::nullopt;
        const std::uint32_t size = u32(chunk.data() + 4);
        // A size may claim more than the stream holds: never read past its end.
        const std::uint64_t available = std::min<std::uint64_t>(size, end - at);
        if (startsWith(chunk, "fmt ")) {
            const std::vector<char> fmt = readBytes(in, available);
            at += fmt.size();
            // fmt.size() < size means the chunk was cut short by the end of the stream. The block
            // align and byte rate fields at offsets 8 and 12 are not read.
            if (fmt.size() < kFormatBytes || fmt.size() < size) return std::nullopt;
            const std::uint16_t format = u16(fmt.data());
            const std::uint16_t channels = u16(fmt.data() + 2);
            const std::uint32_t rate = u32(fmt.data() + 4);
            const std::uint16_t bits = u16(fmt.data() + 14);
            // Only integer PCM (format 1), 8 or 16 bits, mono or stereo.
            if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 ||
                rate == 0 || rate > kHighestRate) {
                return std::nullopt;
            }
            sound = WaveSound{int(rate), channels, bits, {}};
            // RIFF pads each odd-sized chunk with one byte.
            if (size % 2) skip(1);
        } else if (startsWith(chunk, "data")) {
            // A data chunk before any format chunk is rejected.
            if (!sound) return std::nullopt;
            sound->samples = readBytes(in, available);
            const std::size_t frame = std::size_t(sound->bytesPerFrame());
            // A partial frame at the end is dropped: with 4-byte frames, 1003 bytes become 1000.
            sound->samples.resize(sound->samples.size() - sound->samples.size() % frame);
            if (sound->samples.empty()) return std::nullopt;
            return sound;
        } else if (available < size) {
            return std::nullopt;
        } else {
            skip(std::uint64_t(size) + (size % 2));  // an empty chunk is passed over too
        }
    }
}

WaveSound defaultBeep() {
    const int count = int(kBeepRate * kBeepSeconds);
    WaveSound beep{kBeepRate, 1, 16, std::vector<char>(std::size_t(count) * 2, '\0')};
    for (int i = 0; i < count; ++i) {
        // A linear ramp at both ends: sample 240 is at half level and the middle at full level.
        const double envelope =
            std::min({1.0, double(i) / kBeepFadeSamples, double(count - i) / kBeepFadeSamples});
        const double v =
            std::sin(2.0 * std::numbers::pi * kBeepHz * i / kBeepRate) * kBeepLevel * envelope;
        // The peak is about 0.25 × 32767 ≈ 8192. It is stored as a signed 16-bit sample, low byte
        // first.
        const auto sample = std::uint16_t(std::int16_t(std::lround(v * 32767.0)));
        beep.samples[2 * std::size_t(i)] = char(sample & 0xff);
        beep.samples[2 * std::size_t(i) + 1] = char(sample >> 8);
    }
    return beep;
}

}  // namespace tk
