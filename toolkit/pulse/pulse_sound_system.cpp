#include "toolkit/pulse/pulse_sound_system.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "toolkit/media_command.h"
#include "toolkit/paths.h"
#include "toolkit/pulse/tune_decoder.h"
#include "toolkit/wave_file.h"

namespace tk {

namespace {

constexpr char kApplicationName[] = "Skyjump";
// How long the first sound call may wait for the connection begun at start.
constexpr std::chrono::milliseconds kConnectWait{1000};
constexpr std::chrono::milliseconds kConnectPoll{2};
// Samples kept ahead in the server: the sound thread wakes a few times a
// second. Stopping disconnects at once, so none of it is heard late.
constexpr int kBufferMs = 1000;
constexpr int kStartMs = 10;
// Beyond a sound's length, for the server's own delay, before its stream goes.
constexpr pa_usec_t kTailUsec = 500000;
// The most of an effect that is played: the server holds no more at once.
constexpr std::size_t kMostWholeBytes = 4 * 1024 * 1024;

class LoopLock {
  public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

}  // namespace

// The connection and the sound library's thread.
struct PulseSoundSystem::Server {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool given_up = false;

    Server() {
        loop = pa_threaded_mainloop_new();
        if (!loop) return;
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), kApplicationName);
        if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop) < 0) {
            given_up = true;
        }
    }

    ~Server() {
        if (loop) pa_threaded_mainloop_stop(loop);
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_threaded_mainloop_free(loop);
    }

    // Whether the connection is up, waiting at most wait for it. Needs the lock.
    bool ready(std::chrono::milliseconds wait) {
        if (given_up || !context) return false;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (true) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) return true;
            if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() >= deadline) {
                given_up = true;  // no server now: never wait again
                return false;
            }
            pa_threaded_mainloop_unlock(loop);
            std::this_thread::sleep_for(kConnectPoll);
            pa_threaded_mainloop_lock(loop);
        }
    }
};

// One stream on the server, fed from fill on the sound library's thread.
struct PulseSoundSystem::Playback {
    pa_stream* stream = nullptr;
    pa_context* context = nullptr;
    pa_mainloop_api* api = nullptr;
    int bytesPerFrame = 1;
    std::size_t bytesPerSecond = 1;
    Fill fill;
    bool whole = false;  // fill has every sample at hand: no decoding
    bool ended = false;
    pa_usec_t started = 0;
    std::size_t written = 0;
    pa_time_event* leave = nullptr;

    static void onWrite(pa_stream* s, std::size_t wanted, void* self) {
        auto* p = static_cast<Playback*>(self);
        // A sound held whole goes to the server at once, all of it: the server
        // may ask for no more once its first part is there.
        if (p->whole && p->written < kMostWholeBytes) {
            wanted = std::max(wanted, kMostWholeBytes - p->written);
        }
        while (!p->ended && wanted > 0) {
            void* data = nullptr;
            std::size_t room = wanted;
            if (pa_stream_begin_write(s, &data, &room) < 0 || data == nullptr) return;
            room -= room % std::size_t(p->bytesPerFrame);
            const std::size_t made = room ? p->fill(static_cast<char*>(data), room) : 0;
            if (made == 0) {
                pa_stream_cancel_write(s);
                p->ended = true;
                // The stream leaves the server once its last samples have been
                // heard: when the sound's own length has passed since it began.
                const pa_usec_t length = pa_usec_t(p->written) * 1000000 / p->bytesPerSecond;
                p->leave =
                    pa_context_rttime_new(p->context, p->started + length + kTailUsec, onHeard, p);
                return;
            }
            pa_stream_write(s, data, made, nullptr, 0, PA_SEEK_RELATIVE);
            p->written += made;
            wanted -= std::min(wanted, made);
        }
    }

    static void onHeard(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* self) {
        auto* p = static_cast<Playback*>(self);
        api->time_free(e);
        p->leave = nullptr;
        pa_stream_disconnect(p->stream);
    }
};

struct PulseSoundSystem::Tune {
    std::unique_ptr<TuneDecoder> decoder;
    std::string fileName;  // names its stream on the server
    std::unique_ptr<Playback> playback;
};

PulseSoundSystem::PulseSoundSystem() : server_(std::make_unique<Server>()) {}

PulseSoundSystem::~PulseSoundSystem() {
    for (auto& [alias, tune] : tunes_) stopPlayback(tune->playback);
    stopPlayback(effect_);
    tunes_.clear();
    server_.reset();
}

bool PulseSoundSystem::hasAudioOutput() {
    if (!server_->loop) return false;
    LoopLock lock(server_->loop);
    return server_->ready(kConnectWait);
}

std::unique_ptr<PulseSoundSystem::Playback> PulseSoundSystem::startPlayback(int rate, int channels,
                                                                            int bitsPerSample,
                                                                            const std::string& name,
                                                                            Fill fill, bool whole) {
    pa_sample_spec spec{};
    spec.format = bitsPerSample == 8    ? PA_SAMPLE_U8
                  : bitsPerSample == 16 ? PA_SAMPLE_S16LE
                                        : PA_SAMPLE_FLOAT32LE;
    spec.rate = std::uint32_t(rate);
    spec.channels = std::uint8_t(channels);
    if (!pa_sample_spec_valid(&spec)) return nullptr;

    auto playback = std::make_unique<Playback>();
    playback->context = server_->context;
    playback->api = pa_threaded_mainloop_get_api(server_->loop);
    playback->bytesPerFrame = int(pa_frame_size(&spec));
    playback->bytesPerSecond = pa_bytes_per_second(&spec);
    playback->started = pa_rtclock_now();
    playback->fill = std::move(fill);
    playback->whole = whole;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    playback->stream =
        pa_stream_new_with_proplist(server_->context, name.c_str(), &spec, nullptr, props);
    pa_proplist_free(props);
    if (!playback->stream) return nullptr;
    pa_stream_set_write_callback(playback->stream, Playback::onWrite, playback.get());
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(kBufferMs) * 1000, &spec));
    // Playing starts as soon as a little is there: an effect may be shorter
    // than the buffer.
    attr.prebuf = std::uint32_t(pa_usec_to_bytes(pa_usec_t(kStartMs) * 1000, &spec));
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(playback->stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY,
                                   nullptr, nullptr) < 0) {
        pa_stream_unref(playback->stream);
        return nullptr;
    }
    return playback;
}

void PulseSoundSystem::releaseStream(Playback& playback) {
    pa_stream* s = playback.stream;
    pa_stream_set_write_callback(s, nullptr, nullptr);
    if (playback.leave) {
        playback.api->time_free(playback.leave);
        playback.leave = nullptr;
    }
    playback.stream = nullptr;
    if (pa_stream_get_state(s) != PA_STREAM_CREATING) {
        pa_stream_disconnect(s);  // it leaves the server now
        pa_stream_unref(s);
        return;
    }
    // A stream still being set up cannot be disconnected yet: it goes as soon
    // as it is ready, and lets go of itself once gone.
    pa_stream_set_state_callback(
        s,
        [](pa_stream* stream, void*) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY) {
                pa_stream_disconnect(stream);
            } else if (!PA_STREAM_IS_GOOD(state)) {
                pa_stream_set_state_callback(stream, nullptr, nullptr);
                pa_stream_unref(stream);
            }
        },
        nullptr);
}

void PulseSoundSystem::stopPlayback(std::unique_ptr<Playback>& playback) {
    if (!playback) return;
    {
        LoopLock lock(server_->loop);
        releaseStream(*playback);
    }
    playback.reset();
}

bool PulseSoundSystem::playWave(const std::u16string& name, unsigned flags) {
    (void)flags;  // always asynchronous: nothing here ever waits for a sound
    const std::filesystem::path native = nativePathFromProgram(name);
    std::optional<WaveSound> wave = readWave(native);
    const bool playable = wave.has_value();
    if (!hasAudioOutput()) return playable;

    stopPlayback(effect_);  // a new effect cuts off the one still playing
    WaveSound sound = playable ? std::move(*wave) : defaultBeep();
    const std::string mediaName = playable ? native.filename().string() : std::string("beep");
    Fill fill = [samples = std::move(sound.samples), at = std::size_t(0)](
                    char* out, std::size_t room) mutable -> std::size_t {
        const std::size_t n = std::min(room, samples.size() - at);
        std::memcpy(out, samples.data() + at, n);
        at += n;
        return n;
    };
    LoopLock lock(server_->loop);
    effect_ = startPlayback(sound.rate, sound.channels, sound.bitsPerSample, mediaName,
                            std::move(fill), true);
    return effect_ && playable;
}

MediaStatus PulseSoundSystem::sendMediaCommand(const std::u16string& command) {
    const auto parsed = parseMediaCommand(command);
    if (!parsed) return MediaStatus::UnknownCommand;
    const MediaCommand& cmd = *parsed;

    if (cmd.verb == MediaCommand::Verb::Open) {
        if (tunes_.count(cmd.alias)) return MediaStatus::AliasInUse;
        const std::filesystem::path native = nativePathFromProgram(cmd.file);
        auto decoder = TuneDecoder::openFile(native);
        if (!decoder) return MediaStatus::CannotOpenFile;
        tunes_[cmd.alias] =
            std::make_unique<Tune>(Tune{std::move(decoder), native.filename().string(), nullptr});
        return MediaStatus::Ok;
    }

    auto it = tunes_.find(cmd.alias);
    if (it == tunes_.end()) return MediaStatus::AliasNotOpen;
    Tune& tune = *it->second;
    switch (cmd.verb) {
        case MediaCommand::Verb::Play: {
            if (!hasAudioOutput()) break;
            LoopLock lock(server_->loop);
            TuneDecoder& decoder = *tune.decoder;
            if (tune.playback && !tune.playback->ended) {
                decoder.setLooping(cmd.repeat);  // playing still: it goes on
                break;
            }
            if (tune.playback) releaseStream(*tune.playback);
            tune.playback.reset();
            decoder.rewind();
            decoder.setLooping(cmd.repeat);
            tune.playback = startPlayback(
                decoder.sampleRate(), TuneDecoder::kChannels, 32, tune.fileName,
                [&decoder](char* out, std::size_t room) {
                    return std::size_t(
                        std::max<std::int64_t>(0, decoder.read(out, std::int64_t(room))));
                },
                false);
            break;
        }
        case MediaCommand::Verb::Stop:
            stopPlayback(tune.playback);
            break;
        case MediaCommand::Verb::Close:
            stopPlayback(tune.playback);
            tunes_.erase(it);
            break;
        case MediaCommand::Verb::Open:
            break;
    }
    return MediaStatus::Ok;
}

std::unique_ptr<SoundSystem> makeSoundSystem() { return std::make_unique<PulseSoundSystem>(); }

}  // namespace tk
