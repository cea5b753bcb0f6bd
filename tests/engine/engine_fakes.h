/*
 * Test doubles that record every call as a text line in one shared EventLog, so a test can check
 * the order of window, sound and random events against each other. RecordingSound and
 * RecordingWindow write their entry before any failure check, so a call made to fail through
 * failAll, failAnswer or failPanel still appears in the log. The window also keeps the last value
 * each setter received, for direct checks. ScriptedRandomizer replays a fixed queue and throws
 * once it runs dry, which stops placement at a chosen draw. doEvents runs one queued callback, so
 * a test can fire a tick from inside an engine call.
 */
#pragma once
// Recording stand-ins for the main window and the sound system, and a
// scripted random source, all writing into one ordered event log.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/apple_field.h"
#include "engine/main_window_port.h"
#include "toolkit/sound.h"
#include "toolkit/text.h"

namespace enginetest {

// Events as UTF-8 texts, in the order they happened.
using Events = std::vector<std::string>;

struct EventLog {
    Events events;
    void add(std::string e) { events.push_back(std::move(e)); }
    // Returns copies of the entries that start with prefix, in log order; for example, "wave:"
    // picks out only the sound-file plays.
    Events matching(std::string_view prefix) const {
        Events out;
        for (const auto& e : events)
            if (e.starts_with(prefix)) out.push_back(e);
        return out;
    }
};

class RecordingSound : public tk::SoundSystem {
  public:
    explicit RecordingSound(EventLog& log) : log_(log) {}
    // The entry reads like "wave:name|1", with the flags in decimal.
    bool playWave(const std::u16string& name, unsigned flags) override {
        log_.add("wave:" + tk::toUtf8(name) + "|" + std::to_string(flags));
        if (failAll) throw std::runtime_error("sound failed");
        return true;
    }
    tk::MediaStatus sendMediaCommand(const std::u16string& command) override {
        log_.add("mci:" + tk::toUtf8(command));
        if (failAll) throw std::runtime_error("media failed");
        return tk::MediaStatus::Ok;
    }
    // When set, both sound calls throw after logging.
    bool failAll = false;

  private:
    EventLog& log_;
};

class RecordingWindow : public engine::MainWindowPort {
  public:
    explicit RecordingWindow(EventLog& log) : log_(log) {
        for (int n = 0; n < 8; ++n) {
            // Each caption is a fixed non-ASCII prefix followed by n+1, so label 3 ends in 4; the
            // hint checks compare against these.
            answers[std::size_t(n)] = u"낱말" + tk::fromUtf8(std::to_string(n + 1));
        }
    }
    // failAnswer throws before the lookup; answers.at throws std::out_of_range for any n outside
    // 0..7.
    tk::Text answerCaption(int n) override {
        log_.add("answer:" + std::to_string(n));
        if (failAnswer) throw std::runtime_error("no such label");
        return answers.at(std::size_t(n));
    }
    void setHintCaption(const tk::Text& text) override {
        log_.add("hint:" + tk::toUtf8(text));
        hintCaption = text;
    }
    void setHintPanelVisible(bool visible) override {
        log_.add(std::string("hintPanel:") + (visible ? "shown" : "hidden"));
        // hintPanelVisible changes only when the call does not fail.
        if (failPanel) throw std::runtime_error("panel failed");
        hintPanelVisible = visible;
    }
    void setStageIndex(int index) override {
        log_.add("stage:" + std::to_string(index));
        stageIndex = index;
    }
    void showStageWords() override { log_.add("stageWords"); }
    void setAnswerPanelVisible(bool visible) override {
        log_.add(std::string("answerPanel:") + (visible ? "shown" : "hidden"));
        answerPanelVisible = visible;
    }
    void setScoreCaption(const tk::Text& text) override {
        log_.add("score:" + tk::toUtf8(text));
        scoreCaption = text;
    }
    void setScorePanelVisible(bool visible) override {
        log_.add(std::string("scorePanel:") + (visible ? "shown" : "hidden"));
        scorePanelVisible = visible;
    }
    void enableTimer() override {
        log_.add("timer:on");
        timerEnabled = true;
    }
    void doEvents() override {
        log_.add("doEvents");
        if (pending) {
            // Each queued event runs once, as the event loop would.
            auto run = std::move(pending);
            pending = nullptr;
            run();
        }
    }

    std::array<tk::Text, 8> answers;
    tk::Text hintCaption;
    bool hintPanelVisible = false;
    // -1 shows that setStageIndex has not been called.
    int stageIndex = -1;
    bool answerPanelVisible = false;
    tk::Text scoreCaption;
    bool scorePanelVisible = false;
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
    // Only the reading is logged; the scripted values do not depend on it.
    void reseed(std::int64_t clockReading) override {
        log_.add("reseed:" + std::to_string(clockReading));
    }
    float nextSingle() override {
        // Throws before logging, so an exhausted draw leaves no "draw" entry.
        if (values_.empty()) throw std::runtime_error("script exhausted");
        float v = values_.front();
        values_.pop_front();
        log_.add("draw");
        return v;
    }

  private:
    EventLog& log_;
    std::deque<float> values_;
};

}  // namespace enginetest
