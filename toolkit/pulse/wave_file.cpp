/*
 * Reads a RIFF wave file one chunk at a time. The 12-byte header must name RIFF and WAVE, a "fmt "
 * chunk sets the rate, channels and bits, and the first "data" chunk after it is read into memory
 * and cut to whole frames. Any other chunk is skipped by its size plus the pad byte that keeps
 * chunks at even offsets. defaultBeep builds a 16-bit mono sine in memory with the same layout.
 */
#include "toolkit/pulse/wave_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tk {

namespace {

constexpr int kBeepRate = 48000;
constexpr double kBeepSeconds = 0.15;
constexpr double kBeepHz = 880.0;
constexpr double kBeepLevel = 0.25;                // soft: a quarter of full scale
// 48000 / 100 gives a ramp of 480 samples at each end.
constexpr int kBeepFadeSamples = kBeepRate / 100;  // 10 ms in and out

// Little-endian: the bytes 01 02 03 04 give 0x04030201. Each byte goes through uint8_t first, so a
// negative char cannot spread sign bits.
std::uint32_t u32(const char* p) {
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
           std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

std::uint16_t u16(const char* p) {
    return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}

}  // namespace

std::optional<WaveSound> readWave(const QString& nativePath) {
    if (nativePath.isEmpty() || !QFileInfo(nativePath).isFile()) return std::nullopt;
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<WaveSound> sound;
    // The loop only ends by returning, so a file that runs out of chunk headers before a data
    // chunk gives nothing.
    while (true) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8) return std::nullopt;
        const std::uint32_t size = u32(chunk.constData() + 4);
        // A size may claim more than the file holds: never read past its end.
        const qint64 available = std::min<qint64>(size, file.size() - file.pos());
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(available);
            // A fmt chunk that is shorter than its own size fails. The 16 bytes read hold the
            // format tag, channels, rate, byte rate, block align and bits, so bits sit at offset
            // 14.
            if (fmt.size() < 16 || std::uint32_t(fmt.size()) < size) return std::nullopt;
            const std::uint16_t format = u16(fmt.constData());
            const std::uint16_t channels = u16(fmt.constData() + 2);
            const std::uint32_t rate = u32(fmt.constData() + 4);
            const std::uint16_t bits = u16(fmt.constData() + 14);
            constexpr std::uint32_t kHighestRate = 384000;
            // Format tag 1 is plain integer PCM. Compressed or extended tags are refused.
            if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 ||
                rate == 0 || rate > kHighestRate) {
                return std::nullopt;
            }
            sound = WaveSound{int(rate), channels, bits, {}};
            if (size % 2) file.skip(1);
        } else if (chunk.startsWith("data")) {
            // A data chunk must come after fmt, because its frames can't be sized without it.
            if (!sound) return std::nullopt;
            sound->samples = file.read(available);
            const int frame = sound->bytesPerFrame();
            // For example, stereo 16-bit has 4-byte frames, so 4099 bytes read are cut to 4096.
            sound->samples.truncate(sound->samples.size() - sound->samples.size() % frame);
            if (sound->samples.isEmpty()) return std::nullopt;
            return sound;
        } else if (available < qint64(size) || !file.skip(qint64(size) + (size % 2))) {
            return std::nullopt;
        }
    }
}

WaveSound defaultBeep() {
    // 48000 * 0.15 gives 7200 samples, or 14400 bytes of 16-bit mono.
    const int count = int(kBeepRate * kBeepSeconds);
    WaveSound beep{kBeepRate, 1, 16, QByteArray(count * 2, '\0')};
    for (int i = 0; i < count; ++i) {
        const double envelope =
            std::min({1.0, double(i) / kBeepFadeSamples, double(count - i) / kBeepFadeSamples});
        const double v =
            std::sin(2.0 * std::numbers::pi * kBeepHz * i / kBeepRate) * kBeepLevel * envelope;
        // The peak is about 0.25 * 32767 = 8192. The signed value is kept as its two's-complement
        // bits and written low byte first.
        const auto sample = std::uint16_t(std::int16_t(std::lround(v * 32767.0)));
        beep.samples[2 * i] = char(sample & 0xff);
        beep.samples[2 * i + 1] = char(sample >> 8);
    }
    return beep;
}

}  // namespace tk
