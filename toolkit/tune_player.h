#pragma once
// Plays opened tunes through QAudioSinks on a thread of their own. That
// thread runs no event loop: it wakes for the commands sent to it and a few
// times a second to refill each sink's buffer, so neither the sink's own
// 20 ms feeding timer nor anything else of the tune wakes the game's thread
// or its own any more often. Every call from outside returns at once.

#include <QAudioDevice>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tk {

class TuneDecoder;

class TuneThread : public QThread {
  public:
    class Feed;

    TuneThread();
    // Runs the commands already sent, then ends; start() must have been called.
    ~TuneThread() override;

    // Runs the command on the thread, after the ones sent before it.
    void post(std::function<void()> command);

    // On the thread only.
    void addFeed(Feed* feed);
    void removeFeed(Feed* feed);

  protected:
    void run() override;

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> commands_;
    bool quit_ = false;
    std::vector<Feed*> feeds_;  // touched on the thread only
};

class TunePlayer {
  public:
    // The sink is made, fed and released on the running thread given, which
    // outlives the player.
    TunePlayer(std::unique_ptr<TuneDecoder> decoder, const QAudioDevice& device,
               TuneThread& thread);
    // Releases the sink on the thread: its stream leaves the sound server.
    ~TunePlayer();
    TunePlayer(const TunePlayer&) = delete;
    TunePlayer& operator=(const TunePlayer&) = delete;

    // From the beginning, unless it is playing still; with repeat it starts
    // again at each end until stopped.
    void play(bool repeat);
    void stop();

  private:
    TuneThread::Feed* feed_;  // used and deleted on the thread
    TuneThread& thread_;
};

}  // namespace tk
