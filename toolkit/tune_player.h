#pragma once
// Plays one opened tune through a QAudioSink that lives, together with the
// decoder feeding it, on a worker thread: the sink's feeding every 20 ms never
// wakes the user-interface thread. Every call returns at once.

#include <QAudioDevice>
#include <memory>

class QObject;
class QThread;

namespace tk {

class TuneDecoder;

class TunePlayer {
  public:
    // worker: a running thread with an event loop that outlives the player;
    // the sink is made, fed and released on it.
    TunePlayer(std::unique_ptr<TuneDecoder> decoder, const QAudioDevice& device, QThread& worker);
    // Releases the sink on the worker: its stream leaves the sound server.
    ~TunePlayer();
    TunePlayer(const TunePlayer&) = delete;
    TunePlayer& operator=(const TunePlayer&) = delete;

    // From the beginning, unless it is playing still; with repeat it starts
    // again at each end until stopped.
    void play(bool repeat);
    void stop();

  private:
    class Feed;
    Feed* feed_;  // lives on the worker, deleted there
};

}  // namespace tk
