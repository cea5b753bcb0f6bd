/*
 * Reads sound files from the program's file system and hands their contents to a WebAudio. Effects
 * are turned from interleaved PCM (16-bit, else 8-bit) into planar floats; tunes go over as the
 * file's raw bytes under a key built from path, size and write time. The browser side knows tunes
 * only by number: tunes_ maps each open alias to its number, and nextTune_ moves on only when an
 * open succeeds. The destructor closes every tune still in tunes_.
 */
#include "toolkit/web/web_sound_system.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "toolkit/media_command.h"
#include "toolkit/paths.h"

namespace tk {

namespace {

// The largest tune file read: far beyond any tune, and the browser holds it
// decoded as well.
constexpr std::uintmax_t kMostTuneBytes = 64 * 1024 * 1024;
// Dividing by these maps a signed 16-bit sample into -1 up to just under 1, and an unsigned 8-bit
// sample, first shifted down by kMidpoint8, into the same range.
constexpr float kFullScale16 = 32768.0f;
constexpr float kFullScale8 = 128.0f;
constexpr int kMidpoint8 = 128;

// The bytes of a regular file of at most kMostTuneBytes; nothing otherwise
// (a FIFO would block).
std::optional<std::vector<char>> tuneBytes(const std::filesystem::path& path) {
    std::error_code error;
    // An empty path, a path that is not a regular file, or one whose status cannot be read gives
    // nothing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // An empty file is refused as well as one over the limit.
    if (error || size == 0 || size > kMostTuneBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    // A short or failed read gives nothing rather than a partly filled buffer.
    if (!in.read(bytes.data(), std::streamsize(size))) return std::nullopt;
    return bytes;
}

// Names the file as it is now: the same name with other bytes is another tune.
std::string tuneKey(const std::filesystem::path& path, std::size_t size) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    // When the write time cannot be read the key holds 0 there, and then tells files apart only by
    // path and size.
    const long long ticks = error ? 0 : static_cast<long long>(written.time_since_epoch().count());
    return path.string() + '|' + std::to_string(size) + '|' + std::to_string(ticks);
}

}  // namespace

PlanarSound planarSound(const WaveSound& wave) {
    PlanarSound result;
    const int bytesPerFrame = wave.bytesPerFrame();
    // With no usable frame size the result stays empty, with rate and channels still 0.
    if (bytesPerFrame <= 0) return result;
    result.rate = wave.rate;
    result.channels = wave.channels;
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo (4 bytes a frame) give 2
    // frames, and the last 2 bytes are ignored.
    result.frames = int(wave.samples.size() / std::size_t(bytesPerFrame));
    result.samples.resize(std::size_t(result.frames) * std::size_t(result.channels));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(wave.samples.data());
    const std::size_t frames = std::size_t(result.frames);
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < std::size_t(wave.channels); ++c) {
            float v = 0;
            if (wave.bitsPerSample == 16) {
                const std::uint8_t* p = bytes + f * std::size_t(bytesPerFrame) + c * 2;
                // Little-endian: bytes 00 80 make 0x8000, which is -32768 and so -1.0; bytes FF 7F
                // make 32767, just under 1.
                v = float(std::int16_t(std::uint16_t(p[0] | p[1] << 8))) / kFullScale16;
            } else {
                // Any depth other than 16 is read as unsigned 8-bit: byte 0 gives -1.0, 128 gives
                // 0, 255 gives 127/128.
                v = float(int(bytes[f * std::size_t(bytesPerFrame) + c]) - kMidpoint8) /
                    kFullScale8;
            }
            // Channel c's block starts at c * frames; with 3 frames of stereo, frame 1 of channel
            // 1 lands at index 4.
            result.samples[c * frames + f] = v;
        }
    }
    return result;
}

WebSoundSystem::WebSoundSystem(std::unique_ptr<WebAudio> audio) : audio_(std::move(audio)) {}

WebSoundSystem::~WebSoundSystem() {
    for (const auto& [alias, id] : tunes_) audio_->closeTune(id);
}

bool WebSoundSystem::playWave(const std::u16string& name, unsigned flags) {
    (void)flags;  // always asynchronous: nothing here ever waits for a sound
    // A file that cannot be read still makes a sound, the default beep, but the call reports
    // false.
    std::optional<WaveSound> wave = readWave(nativePathFromProgram(name));
    const bool playable = wave.has_value();
    audio_->playEffect(planarSound(playable ? *wave : defaultBeep()));
    return playable;
}

MediaStatus WebSoundSystem::sendMediaCommand(const std::u16string& command) {
    const auto parsed = parseMediaCommand(command);
    if (!parsed) return MediaStatus::UnknownCommand;
    const MediaCommand& cmd = *parsed;

    if (cmd.verb == MediaCommand::Verb::Open) {
        // An alias already open is refused without touching its tune.
        if (tunes_.count(cmd.alias)) return MediaStatus::AliasInUse;
        const std::filesystem::path native = nativePathFromProgram(cmd.file);
        const auto bytes = tuneBytes(native);
        if (!bytes) return MediaStatus::CannotOpenFile;
        // The number is taken only after the browser side accepts the tune, so a failed open
        // leaves it for the next one.
        const int id = nextTune_;
        if (!audio_->openTune(id, tuneKey(native, bytes->size()), *bytes)) {
            return MediaStatus::CannotOpenFile;
        }
        ++nextTune_;
        tunes_[cmd.alias] = id;
        return MediaStatus::Ok;
    }

    // Play, Stop and Close all need an open alias; Open has already returned above, so its case in
    // the switch does nothing.
    const auto it = tunes_.find(cmd.alias);
    if (it == tunes_.end()) return MediaStatus::AliasNotOpen;
    switch (cmd.verb) {
        case MediaCommand::Verb::Play:
            audio_->playTune(it->second, cmd.repeat);
            break;
        case MediaCommand::Verb::Stop:
            audio_->stopTune(it->second);
            break;
        case MediaCommand::Verb::Close:
            audio_->closeTune(it->second);
            tunes_.erase(it);
            break;
        case MediaCommand::Verb::Open:
            break;
    }
    return MediaStatus::Ok;
}

}  // namespace tk
