#pragma once
// Plain PCM wave files, read whole for the effect player, and the built-in
// beep that stands in for a missing or unplayable one.

#include <filesystem>
#include <istream>
#include <optional>
#include <vector>

namespace tk {

struct WaveSound {
    int rate = 0;
    int channels = 0;           // 1 or 2
    int bitsPerSample = 0;      // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<char> samples;  // whole frames only

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
};

// The file's samples, or nothing when it is no regular file (a FIFO would
// block), no plain PCM wave of 8 or 16 bits, mono or stereo, or holds no
// sample. A file cut short gives the samples it has.
std::optional<WaveSound> readWave(const std::filesystem::path& nativePath);

// The same rules over a stream open for binary reading, from its current
// position to its end: a file's bytes, or bytes held in memory.
std::optional<WaveSound> readWave(std::istream& in);

// A short, soft sine beep with faded edges.
WaveSound defaultBeep();

}  // namespace tk
