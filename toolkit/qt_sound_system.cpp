/*
 * Plays the game's wave effects through QSoundEffect and runs its tune aliases through TunePlayer
 * objects on one shared TuneThread. playWave checks the named file as plain PCM wave; when the
 * check fails it plays a generated beep instead but still returns false. Only one effect sounds at
 * a time, because current_ is stopped before the next starts. sendMediaCommand parses a command,
 * keeps each opened alias in tunes_ and routes play, stop and close to its player. With no audio
 * output the same results come back but nothing plays.
 */
#include "toolkit/qt_sound_system.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <cstdint>

#include "toolkit/paths.h"
#include "toolkit/tune_decoder.h"
#include "toolkit/tune_player.h"

namespace tk {

namespace {

constexpr int kBeepRate = 48000;
constexpr double kBeepSeconds = 0.15;
constexpr double kBeepHz = 880.0;
constexpr double kBeepLevel = 0.25;  // soft: a quarter of full scale

void putU16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

// A short sine beep with soft edges, as a 16-bit mono PCM wave file.
QByteArray makeBeep() {
    // 48000 * 0.15 gives 7200 samples, and fade is 480 samples; at two bytes per sample the data
    // chunk is 14400 bytes.
    const int samples = int(kBeepRate * kBeepSeconds);
    const int fade = kBeepRate / 100;  // 10 ms in and out
    QByteArray out;
    out.append("RIFF");
    // The RIFF size counts everything after this field: 36 header bytes plus the data, here 14436.
    putU32(out, 36 + std::uint32_t(samples) * 2);
    out.append("WAVEfmt ");
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, 1);  // mono
    putU32(out, kBeepRate);
    // Byte rate is rate times two bytes per mono 16-bit frame; block align 2 and 16 bits follow.
    putU32(out, kBeepRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    out.append("data");
    putU32(out, std::uint32_t(samples) * 2);
    for (int i = 0; i < samples; ++i) {
        double envelope = 1.0;
        if (i < fade) envelope = double(i) / fade;
        // The ramp mirrors the fade-in: the last sample, i = 7199, gets 1/480 of full level.
        if (samples - i < fade) envelope = double(samples - i) / fade;
        const double v = std::sin(2.0 * M_PI * kBeepHz * i / kBeepRate) * kBeepLevel * envelope;
        // Going through int16_t keeps the two's complement bits of negative samples, written
        // little-endian; with level 0.25 values stay within about ±8192.
        putU16(out, std::uint16_t(std::int16_t(std::lround(v * 32767.0))));
    }
    return out;
}

// Each byte goes through uint8_t first so a negative char is not sign-extended into the higher
// bytes.
std::uint32_t u32(const char* p) {
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
           std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

std::uint16_t u16(const char* p) {
    return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}

}  // namespace

// One open media alias. Without an audio output it has no player: the
// commands keep their results and play nothing.
struct QtSoundSystem::Tune {
    std::unique_ptr<TunePlayer> player;
};

QtSoundSystem::QtSoundSystem() = default;

QtSoundSystem::~QtSoundSystem() {
    tunes_.clear();       // their sinks are released on the tune thread...
    tuneThread_.reset();  // ...before it ends
    current_ = nullptr;
    effects_.clear();
}

// Created and started on the first tune opened with a device, and kept until the destructor.
TuneThread& QtSoundSystem::tuneThread() {
    if (!tuneThread_) {
        tuneThread_ = std::make_unique<TuneThread>();
        tuneThread_->start();
    }
    return *tuneThread_;
}

bool QtSoundSystem::isPlayableWave(const QString& nativePath) {
    // Only a regular file: opening a FIFO or a device would block the game.
    if (!QFileInfo(nativePath).isFile()) return false;
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return false;
    bool formatOk = false;
    // Walks chunk by chunk; a fmt chunk must come before data, or formatOk is still false when
    // data is reached.
    while (true) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8) return false;
        const std::uint32_t size = u32(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(size);
            // A fmt body shorter than its declared size means the file is truncated.
            if (fmt.size() < 16 || std::uint32_t(fmt.size()) < size) return false;
            const std::uint16_t format = u16(fmt.constData());
            const std::uint16_t channels = u16(fmt.constData() + 2);
            const std::uint32_t rate = u32(fmt.constData() + 4);
            const std::uint16_t bits = u16(fmt.constData() + 14);
            // Plain PCM, 8 or 16 bits: what the effect player decodes.
            formatOk = format == 1 && (bits == 8 || bits == 16) && channels >= 1 && channels <= 2 &&
                       rate > 0;
            if (!formatOk) return false;
            // Chunks are padded to an even length, so an odd size skips one pad byte.
            if (size % 2) file.skip(1);
        } else if (chunk.startsWith("data")) {
            // Decides on the data chunk header alone, without reading samples; a zero size is
            // rejected.
            return formatOk && size > 0;
        } else if (!file.skip(qint64(size) + (size % 2))) {
            return false;
        }
    }
}

bool QtSoundSystem::hasAudioOutput() const { return !QMediaDevices::audioOutputs().isEmpty(); }

QString QtSoundSystem::defaultSoundPath() {
    // Written once; tempDir_ keeps the file until destruction, and a failed attempt returns empty
    // so the next call tries again.
    if (!defaultSound_.isEmpty()) return defaultSound_;
    tempDir_ = std::make_unique<QTemporaryDir>();
    if (!tempDir_->isValid()) return {};
    QFile file(tempDir_->filePath(QStringLiteral("default.wav")));
    if (!file.open(QIODevice::WriteOnly) || file.write(makeBeep()) < 0) return {};
    defaultSound_ = file.fileName();
    return defaultSound_;
}

QSoundEffect* QtSoundSystem::effectFor(const QString& nativePath) {
    // operator[] inserts an empty pointer on the first lookup, so each path gets one QSoundEffect
    // that is kept for reuse.
    auto& effect = effects_[nativePath];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(nativePath));
    }
    return effect.get();
}

bool QtSoundSystem::playWave(const QString& name, unsigned flags) {
    (void)flags;  // always asynchronous: nothing here ever waits for a sound
    const QString native = nativePathFromProgram(name);
    // A missing file gives false here; with an output, the beep still plays and false is returned.
    const bool playable = !native.isEmpty() && isPlayableWave(native);
    if (!hasAudioOutput()) return playable;

    const QString path = playable ? native : defaultSoundPath();
    if (current_) current_->stop();  // a new effect cuts off the one still playing
    current_ = nullptr;
    if (path.isEmpty()) return false;
    current_ = effectFor(path);
    current_->play();
    return playable;
}

MediaStatus QtSoundSystem::sendMediaCommand(const QString& command) {
    const auto parsed = parseMediaCommand(command);
    if (!parsed) return MediaStatus::UnknownCommand;
    const MediaCommand& cmd = *parsed;

    if (cmd.verb == MediaCommand::Verb::Open) {
        // A duplicate alias is rejected before any file is opened.
        if (tunes_.count(cmd.alias)) return MediaStatus::AliasInUse;
        // Opening reads up to the first frame: what "wait" waits for.
        auto decoder = TuneDecoder::openFile(nativePathFromProgram(cmd.file));
        if (!decoder) return MediaStatus::CannotOpenFile;
        auto tune = std::make_unique<Tune>();
        // Without a device the tune is kept with no player, so later commands on the alias still
        // return Ok.
        if (hasAudioOutput()) {
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            if (!device.isNull()) {
                tune->player =
                    std::make_unique<TunePlayer>(std::move(decoder), device, tuneThread());
            }
        }
        tunes_[cmd.alias] = std::move(tune);
        return MediaStatus::Ok;
    }

    auto it = tunes_.find(cmd.alias);
    if (it == tunes_.end()) return MediaStatus::AliasNotOpen;
    // May be null when the alias was opened without an audio output.
    TunePlayer* player = it->second->player.get();
    switch (cmd.verb) {
        case MediaCommand::Verb::Play:
            if (player) player->play(cmd.repeat);
            break;
        case MediaCommand::Verb::Stop:
            if (player) player->stop();
            break;
        case MediaCommand::Verb::Close:
            tunes_.erase(it);  // stops and releases the sink
            break;
        // Open returned above; this case only makes the switch cover every verb.
        case MediaCommand::Verb::Open:
            break;
    }
    return MediaStatus::Ok;
}

}  // namespace tk
