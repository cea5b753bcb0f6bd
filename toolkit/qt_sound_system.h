#pragma once
// The game's sound calls on Qt Multimedia: effects through QSoundEffect, the
// tune decoded by libmpg123 into a QAudioSink on a thread of its own (no media
// player: its framework costs more than the whole game). Without any audio
// output the calls keep their rules and results but play nothing; no call
// ever waits for a sound.

#include <QString>
#include <map>
#include <memory>

#include "toolkit/media_command.h"
#include "toolkit/sound.h"

class QSoundEffect;
class QTemporaryDir;

namespace tk {

class TuneThread;

class QtSoundSystem : public SoundSystem {
  public:
    QtSoundSystem();
    ~QtSoundSystem() override;

    bool playWave(const QString& name, unsigned flags) override;
    MediaStatus sendMediaCommand(const QString& command) override;

    // Whether a file is a wave file the effect player can play.
    static bool isPlayableWave(const QString& nativePath);

  private:
    struct Tune;
    bool hasAudioOutput() const;
    QSoundEffect* effectFor(const QString& nativePath);
    QString defaultSoundPath();
    TuneThread& tuneThread();

    std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
    QSoundEffect* current_ = nullptr;
    std::unique_ptr<QTemporaryDir> tempDir_;
    QString defaultSound_;
    std::unique_ptr<TuneThread> tuneThread_;  // started with the first tune; outlives them
    std::map<QString, std::unique_ptr<Tune>> tunes_;
};

}  // namespace tk
