#include "toolkit/tune_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QThread>

#include "toolkit/tune_decoder.h"

namespace tk {

namespace {

// What the sink pulls from: the decoder's samples, as they are needed.
class DecoderDevice : public QIODevice {
  public:
    DecoderDevice(TuneDecoder& decoder, QObject* parent) : QIODevice(parent), decoder_(decoder) {}
    bool isSequential() const override { return true; }
    bool atEnd() const override { return decoder_.finished(); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override { return decoder_.read(data, maxSize); }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    TuneDecoder& decoder_;
};

}  // namespace

class TunePlayer::Feed : public QObject {
  public:
    Feed(std::unique_ptr<TuneDecoder> decoder, const QAudioDevice& device)
        : decoder_(std::move(decoder)), device_(device), samples_(*decoder_, this) {
        format_.setSampleRate(decoder_->sampleRate());
        format_.setChannelCount(TuneDecoder::kChannels);
        format_.setSampleFormat(QAudioFormat::Float);
    }

    ~Feed() override { delete sink_; }  // before the samples it pulls from

    void play(bool repeat) {
        decoder_->setLooping(repeat);
        if (sink_ && sink_->state() != QAudio::StoppedState && !decoder_->finished()) return;
        decoder_->rewind();
        if (!sink_) sink_ = new QAudioSink(device_, format_);
        if (!samples_.isOpen()) samples_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink_->start(&samples_);
    }

    void stop() {
        if (sink_) sink_->stop();  // drops the stream from the server
    }

  private:
    std::unique_ptr<TuneDecoder> decoder_;
    QAudioDevice device_;
    QAudioFormat format_;
    DecoderDevice samples_;
    QAudioSink* sink_ = nullptr;  // made and deleted on the worker
};

TunePlayer::TunePlayer(std::unique_ptr<TuneDecoder> decoder, const QAudioDevice& device,
                       QThread& worker)
    : feed_(new Feed(std::move(decoder), device)) {
    feed_->moveToThread(&worker);
}

TunePlayer::~TunePlayer() { feed_->deleteLater(); }

void TunePlayer::play(bool repeat) {
    Feed* feed = feed_;
    QMetaObject::invokeMethod(
        feed, [feed, repeat] { feed->play(repeat); }, Qt::QueuedConnection);
}

void TunePlayer::stop() {
    Feed* feed = feed_;
    QMetaObject::invokeMethod(
        feed, [feed] { feed->stop(); }, Qt::QueuedConnection);
}

}  // namespace tk
