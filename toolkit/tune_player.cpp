#include "toolkit/tune_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <algorithm>
#include <chrono>

#include "toolkit/tune_decoder.h"

namespace tk {

namespace {

// The sink holds a second of sound and is topped up four times a second:
// a late refill has three quarters of a second to spare.
constexpr int kBufferMs = 1000;
constexpr auto kRefillPeriod = std::chrono::milliseconds(250);

}  // namespace

// One tune's sink and the decoder feeding it, on the tune thread.
class TuneThread::Feed {
  public:
    Feed(std::unique_ptr<TuneDecoder> decoder, const QAudioDevice& device)
        : decoder_(std::move(decoder)), device_(device) {
        format_.setSampleRate(decoder_->sampleRate());
        format_.setChannelCount(TuneDecoder::kChannels);
        // Float samples also tell the tune's stream from the effects' on the
        // sound server: the effect player takes 8- and 16-bit waves only.
        format_.setSampleFormat(QAudioFormat::Float);
    }

    void play(bool repeat) {
        decoder_->setLooping(repeat);
        if (out_ && sink_->state() != QAudio::StoppedState && !decoder_->finished()) return;
        decoder_->rewind();
        if (!sink_) {
            sink_ = std::make_unique<QAudioSink>(device_, format_);
            sink_->setBufferSize(format_.bytesForDuration(kBufferMs * 1000));
        }
        out_ = sink_->start();
        refill();
    }

    void stop() {
        if (sink_) sink_->stop();  // drops the stream from the server
        out_ = nullptr;            // went with the stream
    }

    void refill() {
        if (!out_ || decoder_->finished()) return;  // what was written plays out
        const qint64 room = sink_->bytesFree();
        if (room <= 0) return;
        if (qint64(buffer_.size()) < room) buffer_.resize(room);
        const qint64 got = decoder_->read(buffer_.data(), room);
        if (got > 0) out_->write(buffer_.constData(), got);
    }

  private:
    std::unique_ptr<TuneDecoder> decoder_;
    QAudioDevice device_;
    QAudioFormat format_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* out_ = nullptr;  // the sink's, while it plays
    QByteArray buffer_;
};

TuneThread::TuneThread() { setObjectName(QStringLiteral("tune")); }

TuneThread::~TuneThread() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    wait();
}

void TuneThread::post(std::function<void()> command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    wake_.notify_one();
}

void TuneThread::addFeed(Feed* feed) { feeds_.push_back(feed); }

void TuneThread::removeFeed(Feed* feed) {
    feeds_.erase(std::remove(feeds_.begin(), feeds_.end(), feed), feeds_.end());
}

void TuneThread::run() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        bool last = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, kRefillPeriod, [this] { return quit_ || !commands_.empty(); });
            batch.swap(commands_);
            last = quit_ && batch.empty();
        }
        for (auto& command : batch) command();
        // Deferred deletes and queued signals of the sinks on this thread;
        // their timers are left unserved on purpose.
        QCoreApplication::sendPostedEvents();
        for (Feed* feed : feeds_) feed->refill();
        if (last) break;
    }
}

TunePlayer::TunePlayer(std::unique_ptr<TuneDecoder> decoder, const QAudioDevice& device,
                       TuneThread& thread)
    : feed_(new TuneThread::Feed(std::move(decoder), device)), thread_(thread) {
    TuneThread::Feed* feed = feed_;
    thread_.post([&thread, feed] { thread.addFeed(feed); });
}

TunePlayer::~TunePlayer() {
    TuneThread::Feed* feed = feed_;
    TuneThread& thread = thread_;
    thread_.post([&thread, feed] {
        thread.removeFeed(feed);
        delete feed;
    });
}

void TunePlayer::play(bool repeat) {
    TuneThread::Feed* feed = feed_;
    thread_.post([feed, repeat] { feed->play(repeat); });
}

void TunePlayer::stop() {
    TuneThread::Feed* feed = feed_;
    thread_.post([feed] { feed->stop(); });
}

}  // namespace tk
