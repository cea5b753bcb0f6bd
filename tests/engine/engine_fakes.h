#pragma once
// Recording stand-ins for the main window and the sound system, and a
// scripted random source, all writing into one ordered event log.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>

#include "engine/apple_field.h"
#include "engine/main_window_port.h"
#include "toolkit/sound.h"

namespace enginetest {

struct EventLog {
    QStringList events;
    void add(const QString& e) { events << e; }
    QStringList matching(const QString& prefix) const {
        QStringList out;
        for (const auto& e : events)
            if (e.startsWith(prefix)) out << e;
        return out;
    }
};

class RecordingSound : public tk::SoundSystem {
  public:
    explicit RecordingSound(EventLog& log) : log_(log) {}
    bool playWave(const QString& name, unsigned flags) override {
        log_.add(QStringLiteral("wave:%1|%2").arg(name).arg(flags));
        if (failAll) throw std::runtime_error("sound failed");
        return true;
    }
    tk::MediaStatus sendMediaCommand(const QString& command) override {
        log_.add(QStringLiteral("mci:") + command);
        if (failAll) throw std::runtime_error("media failed");
        return tk::MediaStatus::Ok;
    }
    bool failAll = false;

  private:
    EventLog& log_;
};

class RecordingWindow : public engine::MainWindowPort {
  public:
    explicit RecordingWindow(EventLog& log) : log_(log) {
        for (int n = 0; n < 8; ++n) answers[std::size_t(n)] = QStringLiteral("낱말%1").arg(n + 1);
    }
    QString answerCaption(int n) override {
        log_.add(QStringLiteral("answer:%1").arg(n));
        if (failAnswer) throw std::runtime_error("no such label");
        return answers.at(std::size_t(n));
    }
    void setHintCaption(const QString& text) override {
        log_.add(QStringLiteral("hint:") + text);
        hintCaption = text;
    }
    void setHintPanelVisible(bool visible) override {
        log_.add(QStringLiteral("hintPanel:%1").arg(visible ? "shown" : "hidden"));
        if (failPanel) throw std::runtime_error("panel failed");
        hintPanelVisible = visible;
    }
    void enableTimer() override {
        log_.add(QStringLiteral("timer:on"));
        timerEnabled = true;
    }
    void doEvents() override {
        log_.add(QStringLiteral("doEvents"));
        if (pending) {
            // Each queued event runs once, as the event loop would.
            auto run = std::move(pending);
            pending = nullptr;
            run();
        }
    }

    std::array<QString, 8> answers;
    QString hintCaption;
    bool hintPanelVisible = false;
    bool timerEnabled = false;
    bool failAnswer = false;
    bool failPanel = false;
    std::function<void()> pending;

  private:
    EventLog& log_;
};

// Hands out the scripted numbers in order and logs each re-seed and draw.
class ScriptedRandomizer : public engine::Randomizer {
  public:
    ScriptedRandomizer(EventLog& log, std::deque<float> values)
        : log_(log), values_(std::move(values)) {}
    void reseed(std::int64_t clockReading) override {
        log_.add(QStringLiteral("reseed:%1").arg(clockReading));
    }
    float nextSingle() override {
        if (values_.empty()) throw std::runtime_error("script exhausted");
        float v = values_.front();
        values_.pop_front();
        log_.add(QStringLiteral("draw"));
        return v;
    }

  private:
    EventLog& log_;
    std::deque<float> values_;
};

}  // namespace enginetest
