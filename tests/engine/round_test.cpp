// The round's rules on the engine alone: stage choice, START, the panels and
// the locks between them, as the main window's clicks call them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_rig.h"

namespace {

using namespace engine;
using namespace enginetest;

constexpr int T = -1;  // true as the game stores it

// The play state after a step.
struct After {
    const char* mode;
    int playing;
    int canScore;
    int frozen;
    int score;
};

struct Step {
    const char* what;
    std::function<void(Game&)> click;
    Events events;  // effects and what the window is told, in order (the tune aside)
    After after;
};

// A lesson as a teacher gives it, from the window's load to the next stage.
const Step kLesson[] = {
    {"the window loads", [](Game& g) { g.Form_Load(); }, {}, {"end", 0, 0, 0, 0}},
    {"stage 1",
     [](Game& g) { g.GBox_Click(0); },
     {"wave:\\games\\sky jump\\box.wav|1", "stage:0", "stageWords"},
     {"ready", 0, 0, T, 160}},
    {"점수보기 is locked before the answer",
     [](Game& g) { g.Label2_Click(); },
     {},
     {"ready", 0, 0, T, 160}},
    {"START",
     [](Game& g) { g.Label3_Click(); },
     {"hintPanel:hidden", "timer:on"},
     {"run", T, 0, 0, 160}},
    {"a stage number is locked during the round",
     [](Game& g) { g.GBox_Click(2); },
     {},
     {"run", T, 0, 0, 160}},
    {"정답보기",
     [](Game& g) { g.Label1_Click(); },
     {"wave:\\games\\sky jump\\applous.WAV|1", "answerPanel:shown"},
     {"score", T, 0, 0, 160}},
    {"the answer panel closes",
     [](Game& g) { g.Label7_Click(); },
     {"hintPanel:hidden", "answerPanel:hidden"},
     {"score", 0, T, 0, 160}},
    {"점수보기",
     [](Game& g) { g.Label2_Click(); },
     {"wave:\\games\\sky jump\\applous.WAV|1", "score:160", "scorePanel:shown"},
     {"score", 0, T, 0, 160}},
    {"the score panel closes",
     [](Game& g) { g.Label10_Click(); },
     {"scorePanel:hidden"},
     {"end", 0, T, 0, 160}},
    {"stage 5",
     [](Game& g) { g.GBox_Click(4); },
     {"wave:\\games\\sky jump\\box.wav|1", "stage:4", "stageWords"},
     {"ready", 0, 0, T, 160}},
    {"a hint panel closes",
     [](Game& g) { g.Label9_Click(); },
     {"hintPanel:hidden"},
     {"ready", 0, 0, T, 160}},
};

TEST(RoundTest, ALessonThroughTheWindowsClicks) {
    GameRig rig;
    for (const Step& step : kLesson) {
        SCOPED_TRACE(step.what);
        rig.log.events.clear();
        step.click(rig.game);
        Events seen;
        for (const std::string& e : rig.log.events)
            if (!e.starts_with("mci:") && e != "doEvents" && !e.starts_with("reseed") &&
                e != "draw")
                seen.push_back(e);
        EXPECT_EQ(seen, step.events);
        const GameState& s = rig.state();
        EXPECT_EQ(tk::toUtf8(s.GameMode), step.after.mode);
        EXPECT_EQ(int(s.Playing), step.after.playing);
        EXPECT_EQ(int(s.CanScore), step.after.canScore);
        EXPECT_EQ(int(s.Frozen), step.after.frozen);
        EXPECT_EQ(int(s.Score), step.after.score);
    }
    EXPECT_EQ(rig.window.stageIndex, 4);
}

// 정답보기 shows the bare field on the window before the panel: the frame is
// cleared and shown, then the field repainted.
TEST(RoundTest, TheAnswerPanelShowsOverTheBareField) {
    GameRig rig;
    rig.hang({1, 2, 3, 4, 5, 6, 7, 8}, {20, 20, 20, 20, 20, 20, 20, 20});
    rig.game.Timer1_Timer();
    ASSERT_NE(rig.pics.main.picture(), rig.pics.bg.picture());
    const int refreshes = rig.mainRefreshes;
    rig.game.Label1_Click();
    EXPECT_EQ(rig.pics.main.picture(), rig.pics.bg.picture());
    EXPECT_EQ(rig.mainRefreshes, refreshes + 2);
}

// A step that fails is passed over and the rest of the click still happens.
TEST(RoundTest, AFailingSoundSkipsOnlyItsStep) {
    GameRig rig;
    rig.sound.failAll = true;
    rig.state().Score = 40;
    rig.game.GBox_Click(7);
    EXPECT_EQ(rig.window.stageIndex, 7);
    EXPECT_EQ(int(rig.state().Score), 160);
    EXPECT_EQ(tk::toUtf8(rig.state().GameMode), "ready");
    rig.state().CanScore = T;
    rig.state().Score = 130;
    rig.game.Label2_Click();
    EXPECT_EQ(tk::toUtf8(rig.window.scoreCaption), "130");
    EXPECT_TRUE(rig.window.scorePanelVisible);
}

}  // namespace
