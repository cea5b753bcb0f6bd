#pragma once
// Plain PCM wave files, read whole for the effect player, and the built-in
// beep that stands in for a missing or unplayable one.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tk {

struct WaveSound {
    int rate = 0;
    int channels = 0;       // 1 or 2
    int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    QByteArray samples;     // whole frames only

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
};

// The file's samples, or nothing when it is no regular file (a FIFO would
// block), no plain PCM wave of 8 or 16 bits, mono or stereo, or holds no
// sample. A file cut short gives the samples it has.
std::optional<WaveSound> readWave(const QString& nativePath);

// A short, soft sine beep with faded edges.
WaveSound defaultBeep();

}  // namespace tk
