/*
 * Drives the runner control alone against a game state and recording fakes, one Move_Runner call
 * standing for one timer tick. The tests cover the jump's choice of target apple, the flight that
 * climbs 32 a tick until it catches or misses, the lap that bounces between 20 and 596, and the
 * START and jump clicks with their mode guards. Every sound and window call is logged as a string,
 * so the expected event lists fix both which effects happen and their order.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "engine/runner.h"
#include "engine_fakes.h"

namespace {

using namespace engine;
using enginetest::EventLog;
using enginetest::RecordingSound;
using enginetest::RecordingWindow;

// The members are declared in construction order: music and runner take references to the
// log-backed fakes and the state, so those must exist first, and runner also needs music.
struct RunnerRig {
    // Music gets a callback into window.doEvents, which is why every media command in the logs
    // below is followed by a "doEvents" entry.
    explicit RunnerRig(const tk::Text& appFolder = u"\\games\\sky jump")
        : music(sound, appFolder, [this] { window.doEvents(); }),
          runner(state, window, sound, music, appFolder) {}

    // Apple i hangs in column columns[i] with top y.
    void hang(const std::array<int, 8>& columns, int y = 40) {
        // Columns are 54 apart from x 50, so column 1 hangs at x 104 and column 9 at 536; Taken is
        // cleared for each apple.
        for (int i = 0; i < 8; ++i) state.Apples[i] = {50 + 54 * columns[std::size_t(i)], y, 0};
    }
    // Running at x with the bob height of frame, ready for a jump.
    void runningAt(int x, int frame = 0, int runState = kRunRight) {
        state.GameMode = kModeRun;
        state.RunX = x;
        state.RunFrame = frame;
        // kBobHeights gives 426, 402, 378 and 402 for frames 0 to 3, as the flight and lap tables
        // below rely on.
        state.RunY = kBobHeights[std::size_t(frame)];
        state.RunState = runState;
        state.Frozen = tk::kFalse;
    }
    // Stops at the first tick that freezes the game or after limit ticks, so a flight that never
    // ends fails its count instead of looping forever.
    int flyUntilFrozen(int limit = 40) {
        int ticks = 0;
        while (state.Frozen == tk::kFalse && ticks < limit) {
            runner.Move_Runner();
            ++ticks;
        }
        return ticks;
    }

    EventLog log;
    RecordingSound sound{log};
    RecordingWindow window{log};
    GameState state;
    Music music;
    RunnerControl runner;
};

// Which columns' apple centres lie strictly inside RunX..RunX+70.
struct SpanCase {
    int runX;
    std::set<int> columns;
};

// One case for each of the 37 positions a lap visits, 20 to 596 in steps of 16. For example, at
// 132 the span reaches 202 and takes in columns 1 and 2. No column reaches the span from 580 on.
const std::vector<SpanCase> kSpanCases = {
    {20, {0}},     {36, {0}},  {52, {0}},  {68, {0}},     {84, {1}},  {100, {1}}, {116, {1}},
    {132, {1, 2}}, {148, {2}}, {164, {2}}, {180, {2, 3}}, {196, {3}}, {212, {3}}, {228, {3}},
    {244, {3, 4}}, {260, {4}}, {276, {4}}, {292, {4, 5}}, {308, {5}}, {324, {5}}, {340, {5, 6}},
    {356, {6}},    {372, {6}}, {388, {6}}, {404, {6, 7}}, {420, {7}}, {436, {7}}, {452, {7, 8}},
    {468, {8}},    {484, {8}}, {500, {8}}, {516, {9}},    {532, {9}}, {548, {9}}, {564, {9}},
    {580, {}},     {596, {}},
};

// Ten columns exist but only eight apples hang, so some spans match no apple and the expected
// target stays 9.
TEST(JumpTargetTest, AimsAtLowestIndexWhoseCentreLiesInTheSpan) {
    // Columns rising with the index, and falling with it, so that both the
    // left and the right of two candidates must win somewhere.
    const std::array<std::array<int, 8>, 2> layouts = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, {9, 8, 7, 6, 5, 4, 3, 2}}};
    for (const auto& columns : layouts) {
        for (const SpanCase& c : kSpanCases) {
            RunnerRig rig;
            rig.hang(columns);
            rig.state.Apples[2].Taken = 1;  // taken apples are candidates too
            rig.runningAt(c.runX);
            rig.runner.Label6_Click();

            int expected = 9;
            for (int i = 0; i < 8; ++i)
                if (c.columns.count(columns[std::size_t(i)])) {
                    expected = i;
                    break;
                }
            EXPECT_EQ(int(rig.state.TargetApple), expected)
                << "RunX " << c.runX << " layout starting at column " << columns[0];
            // Choosing a target only reads RunX; the runner stays where it was until the flight
            // ticks move it.
            EXPECT_EQ(int(rig.state.RunX), c.runX) << "the jump moved the runner";
        }
    }
}

// Ties the span table to real play: a full 72-tick lap from the start at 36 must land on exactly
// the listed positions, no more and no fewer.
TEST(JumpTargetTest, EveryRunningPositionIsInTheSpanTable) {
    RunnerRig rig;
    rig.runner.Label3_Click();
    std::set<int> visited;
    for (int t = 0; t < 72; ++t) {
        rig.runner.Move_Runner();
        visited.insert(int(rig.state.RunX));
    }
    std::set<int> listed;
    for (const auto& c : kSpanCases) listed.insert(c.runX);
    EXPECT_EQ(visited, listed);
}

// startY is the bob height of frame, and each tick of flight lowers RunY by 32.
struct FlightCase {
    int frame;
    int startY;
    int ticks;
    int endY;
};

// All cases run from 580, where no apple is in reach, so the target is 9. For frame 0: 426 - 11 *
// 32 = 74. A flight from 426 is still going at 106, and one from 378 is still going at 90, so the
// climb stops only once RunY falls to somewhere in 74..82.
TEST(FlightTest, NoTargetEndsAboveTheTopLimitInAMiss) {
    const FlightCase cases[] = {
        {0, 426, 11, 74}, {1, 402, 11, 50}, {2, 378, 10, 58}, {3, 402, 11, 50}};
    for (const auto& c : cases) {
        RunnerRig rig;
        rig.hang({0, 1, 2, 3, 4, 5, 6, 7});
        rig.runningAt(580, c.frame);
        ASSERT_EQ(int(rig.state.RunY), c.startY);
        rig.runner.Label6_Click();
        ASSERT_EQ(int(rig.state.TargetApple), 9);
        rig.log.events.clear();

        EXPECT_EQ(rig.flyUntilFrozen(), c.ticks) << "from " << c.startY;
        EXPECT_EQ(int(rig.state.RunY), c.endY);
        EXPECT_EQ(int(rig.state.RunX), 580);
        EXPECT_EQ(rig.state.GameMode, u"ready");
        EXPECT_EQ(rig.log.events, enginetest::Events{"wave:\\games\\sky jump\\oop.wav|1"});
        EXPECT_EQ(int(rig.state.Score), 0);
    }
}

// During flight the frame still cycles 3, 0, 1, 2, 3, but RunY follows only the 32-a-tick climb
// from 378, not the bob table.
TEST(FlightTest, FrameKeepsCyclingWithoutResettingHeight) {
    RunnerRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7});
    rig.runningAt(596, 2, kRunLeft);
    rig.runner.Label6_Click();
    const int frames[] = {3, 0, 1, 2, 3};
    int y = 378;
    for (int f : frames) {
        rig.runner.Move_Runner();
        y -= 32;
        EXPECT_EQ(int(rig.state.RunFrame), f);
        EXPECT_EQ(int(rig.state.RunY), y);
        EXPECT_EQ(int(rig.state.RunState), kInFlight);
    }
}

// Apple 3 is the only one in the span from 100, so it is the target. Thirteen ticks from 426 reach
// 426 - 416 = 10. The catch plays next.wav, sends the answer index and the fake's word for it,
// then marks the apple taken, takes 10 points and freezes in hint mode.
TEST(FlightTest, CatchRevealsHintWordAndCostsTenPoints) {
    RunnerRig rig;
    rig.hang({2, 3, 4, 1, 5, 6, 7, 8});  // apple 3 in column 1
    rig.state.Score = 160;
    rig.runningAt(100);
    rig.runner.Label6_Click();
    ASSERT_EQ(int(rig.state.TargetApple), 3);
    rig.log.events.clear();

    EXPECT_EQ(rig.flyUntilFrozen(), 13);
    EXPECT_EQ(int(rig.state.RunY), 10);
    const enginetest::Events expected = {"wave:\\games\\sky jump\\next.wav|1", "answer:3",
                                         "hint:낱말4", "hintPanel:shown"};
    EXPECT_EQ(rig.log.events, expected);
    EXPECT_EQ(rig.window.hintCaption, u"낱말4");
    EXPECT_TRUE(rig.window.hintPanelVisible);
    EXPECT_EQ(int(rig.state.Apples[3].Taken), 1);
    EXPECT_EQ(int(rig.state.Score), 150);
    EXPECT_EQ(int(rig.state.Frozen), tk::kTrue);
    EXPECT_EQ(rig.state.GameMode, u"hint");
}

// The same flight to a taken apple ends after the same 13 ticks but as a miss. The mode becomes
// "play" here, where a flight with no target at all ends in "ready".
TEST(FlightTest, TakenTargetIsAMissThatLeavesPlayPhase) {
    RunnerRig rig;
    rig.hang({2, 3, 4, 1, 5, 6, 7, 8});
    rig.state.Apples[3].Taken = 1;
    rig.state.Score = 150;
    rig.runningAt(100);
    rig.runner.Label6_Click();
    rig.log.events.clear();

    EXPECT_EQ(rig.flyUntilFrozen(), 13);
    EXPECT_EQ(rig.log.events, enginetest::Events{"wave:\\games\\sky jump\\oop.wav|1"});
    EXPECT_EQ(int(rig.state.Score), 150);
    EXPECT_EQ(int(rig.state.Apples[3].Taken), 1);
    EXPECT_EQ(rig.state.GameMode, u"play");
    EXPECT_FALSE(rig.window.hintPanelVisible);

    // Jump is dead in "play"; START works.
    rig.runner.Label6_Click();
    // Only the oop.wav entry from the miss remains, so the jump logged nothing.
    EXPECT_EQ(rig.log.events.size(), 1);
    rig.runner.Label3_Click();
    EXPECT_EQ(rig.state.GameMode, u"run");
    EXPECT_EQ(int(rig.state.Frozen), tk::kFalse);
}

// The twelfth tick leaves the catch to the thirteenth. Unlike the click handlers, Move_Runner lets
// the window's error through, and none of the catch's state changes (taken, score, freeze, mode)
// have happened by then.
TEST(FlightTest, ErrorInsideMoveRunnerEndsTheUpdate) {
    RunnerRig rig;
    rig.hang({2, 3, 4, 1, 5, 6, 7, 8});
    rig.state.Score = 160;
    rig.runningAt(100);
    rig.runner.Label6_Click();
    for (int t = 0; t < 12; ++t) rig.runner.Move_Runner();
    rig.window.failAnswer = true;
    EXPECT_THROW(rig.runner.Move_Runner(), std::runtime_error);
    EXPECT_EQ(int(rig.state.Apples[3].Taken), 0);
    EXPECT_EQ(int(rig.state.Score), 160);
    EXPECT_EQ(int(rig.state.Frozen), tk::kFalse);
    EXPECT_EQ(rig.state.GameMode, u"play");
}

TEST(FlightTest, TargetOutsideTheTableIsARangeError) {
    RunnerRig rig;
    rig.runningAt(100);
    rig.state.RunState = kInFlight;
    rig.state.TargetApple = -1;
    EXPECT_THROW(rig.runner.Move_Runner(), tk::RuntimeError);
    // RunY from frame 0 is 426; the climb is applied before the target index is checked.
    EXPECT_EQ(int(rig.state.RunY), 426 - 32) << "the step before the check stands";
}

// 36 + 34 * 16 = 580 at tick 34. Tick 35 reaches 596 and turns left, and tick 71 reaches 20 and
// turns right, so a lap is 72 ticks and ends back at 36.
TEST(RunTest, FullLapTurnsAt596And20) {
    RunnerRig rig;
    rig.runner.Label3_Click();
    // Where the runner stands after each listed tick, from the start at 36 in
    // steps of 16: the turn happens inside the tick that passes an edge.
    struct Checkpoint {
        int tick, x, runState;
    };
    const Checkpoint checkpoints[] = {
        {1, 52, kRunRight}, {34, 580, kRunRight}, {35, 596, kRunLeft}, {36, 580, kRunLeft},
        {70, 36, kRunLeft}, {71, 20, kRunRight},  {72, 36, kRunRight},
    };
    std::size_t next = 0;
    for (int tick = 1; tick <= 72; ++tick) {
        rig.runner.Move_Runner();
        // The legs cycle through the four frames, one a tick, and the body bobs with them.
        const int frame = tick % 4;
        const int bob[] = {426, 402, 378, 402};
        ASSERT_EQ(int(rig.state.RunFrame), frame) << "tick " << tick;
        ASSERT_EQ(int(rig.state.RunY), bob[frame]) << "tick " << tick;
        ASSERT_GE(int(rig.state.RunX), 20) << "tick " << tick;
        ASSERT_LE(int(rig.state.RunX), 596) << "tick " << tick;
        if (next < std::size(checkpoints) && checkpoints[next].tick == tick) {
            EXPECT_EQ(int(rig.state.RunX), checkpoints[next].x) << "tick " << tick;
            EXPECT_EQ(int(rig.state.RunState), checkpoints[next].runState) << "tick " << tick;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(checkpoints));
    EXPECT_EQ(int(rig.state.RunX), 36);
    EXPECT_EQ(int(rig.state.RunFrame), 0);
    EXPECT_EQ(int(rig.state.RunY), 426);
}

// RunState 3 matches neither run direction nor flight, so only the frame counter moves.
TEST(RunTest, UnknownStateOnlyAdvancesTheFrame) {
    RunnerRig rig;
    rig.state.RunState = 3;
    rig.state.RunX = 200;
    rig.state.RunY = 300;
    rig.runner.Move_Runner();
    EXPECT_EQ(int(rig.state.RunFrame), 1);
    EXPECT_EQ(int(rig.state.RunX), 200);
    EXPECT_EQ(int(rig.state.RunY), 300);
}

// Starting from "ready" mid-flight: the runner goes back to 36 at frame 0 running right, the tune
// opens and plays on repeat, the hint panel hides and the timer starts.
TEST(StartCommandTest, ResetsRunnerAndStartsTuneInOrder) {
    RunnerRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7});
    rig.state.Apples[4].Taken = 1;
    rig.state.Score = 150;
    rig.state.TargetApple = 4;
    rig.state.GameMode = u"ready";
    rig.state.Frozen = tk::kTrue;
    rig.state.RunX = 404;
    rig.state.RunY = -12;
    rig.state.RunFrame = 2;
    rig.state.RunState = kInFlight;
    rig.window.hintPanelVisible = true;
    rig.runner.Label3_Click();

    const enginetest::Events expected = {"mci:open \"\\games\\sky jump\\bg.mp3\" alias mp wait",
                                         "doEvents",
                                         "mci:play mp repeat",
                                         "doEvents",
                                         "hintPanel:hidden",
                                         "timer:on"};
    EXPECT_EQ(rig.log.events, expected);
    EXPECT_EQ(int(rig.state.RunX), 36);
    EXPECT_EQ(int(rig.state.RunY), 426);
    EXPECT_EQ(int(rig.state.RunFrame), 0);
    EXPECT_EQ(int(rig.state.RunState), kRunRight);
    EXPECT_EQ(rig.state.GameMode, u"run");
    EXPECT_EQ(int(rig.state.Playing), tk::kTrue);
    EXPECT_EQ(int(rig.state.Frozen), tk::kFalse);
    EXPECT_FALSE(rig.window.hintPanelVisible);
    EXPECT_TRUE(rig.window.timerEnabled);
    // Apples, score and target carry over to the new run.
    EXPECT_EQ(int(rig.state.Apples[4].Taken), 1);
    EXPECT_EQ(int(rig.state.Score), 150);
    EXPECT_EQ(int(rig.state.TargetApple), 4);
}

// The second click comes while the mode is "run", where START does nothing. So only one open and
// one play are logged, and RunX keeps the one tick's move to 52.
TEST(StartCommandTest, SecondStartWhileRunningOpensTheTuneOnce) {
    RunnerRig rig;
    rig.runner.Label3_Click();
    rig.runner.Move_Runner();
    rig.runner.Label3_Click();
    EXPECT_EQ(rig.log.matching("mci:open").size(), 1);
    EXPECT_EQ(rig.log.matching("mci:").size(), 2);
    EXPECT_EQ(int(rig.state.RunX), 52) << "the second START reset the runner";
}

// After a jump the mode is "play", so START is allowed there. Its open is the only one logged,
// because the jump was set up without an earlier start.
TEST(StartCommandTest, StartDuringFlightCancelsIt) {
    RunnerRig rig;
    rig.hang({2, 3, 4, 1, 5, 6, 7, 8});
    rig.state.Score = 160;
    rig.runningAt(100);
    rig.runner.Label6_Click();
    for (int t = 0; t < 5; ++t) rig.runner.Move_Runner();
    rig.runner.Label3_Click();
    EXPECT_EQ(int(rig.state.RunX), 36);
    EXPECT_EQ(int(rig.state.RunY), 426);
    EXPECT_EQ(int(rig.state.RunState), kRunRight);
    EXPECT_EQ(rig.state.GameMode, u"run");
    EXPECT_EQ(rig.log.matching("mci:open").size(), 1);
    // The abandoned flight never reaches its apple.
    for (int t = 0; t < 20; ++t) rig.runner.Move_Runner();
    EXPECT_EQ(int(rig.state.Apples[3].Taken), 0);
    EXPECT_EQ(int(rig.state.Score), 160);
    EXPECT_EQ(int(rig.state.Frozen), tk::kFalse);
}

// Every sound call and the hint panel throw, yet each media command is still tried and followed by
// doEvents, and the run still starts with the timer on.
TEST(StartCommandTest, FailingStepsAreSkipped) {
    RunnerRig rig;
    rig.sound.failAll = true;
    rig.window.failPanel = true;
    rig.state.Frozen = tk::kTrue;
    rig.runner.Label3_Click();
    // Both media commands were tried even though each one threw.
    EXPECT_EQ(rig.log.matching("mci:").size(), 2);
    EXPECT_EQ(rig.log.matching("doEvents").size(), 2);
    EXPECT_EQ(int(rig.state.RunX), 36);
    EXPECT_EQ(rig.state.GameMode, u"run");
    EXPECT_EQ(int(rig.state.Playing), tk::kTrue);
    EXPECT_EQ(int(rig.state.Frozen), tk::kFalse);
    EXPECT_TRUE(rig.window.timerEnabled);
}

// The jump stops and closes the tune, each followed by doEvents, before its own effect plays.
TEST(JumpCommandTest, StopsTuneThenPlaysJumpEffect) {
    RunnerRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7});
    rig.runningAt(100);
    rig.runner.Label6_Click();
    const enginetest::Events expected = {"mci:stop mp ", "doEvents", "mci:close mp ", "doEvents",
                                         "wave:\\games\\sky jump\\jump.wav|1"};
    EXPECT_EQ(rig.log.events, expected);
    EXPECT_EQ(rig.state.GameMode, u"play");
    EXPECT_EQ(int(rig.state.RunState), kInFlight);
}

// With every sound failing, the flight still begins and from 100 aims at index 1, the apple in
// column 1.
TEST(JumpCommandTest, FailingStepsAreSkipped) {
    RunnerRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7});
    rig.sound.failAll = true;
    rig.runningAt(100);
    rig.runner.Label6_Click();
    EXPECT_EQ(rig.log.matching("mci:").size(), 2);
    EXPECT_EQ(rig.log.matching("wave:").size(), 1);
    EXPECT_EQ(int(rig.state.RunState), kInFlight);
    EXPECT_EQ(int(rig.state.TargetApple), 1);
}

// The mode compare is exact: "Run" and "run " are not "run", so the jump is dead in them too.
TEST(GuardTest, JumpActsOnlyInRunAndStartNeverInRun) {
    const char* modes[] = {"", "end", "ready", "play", "hint", "score", "Run", "run "};
    for (const char* mode : modes) {
        RunnerRig rig;
        rig.hang({0, 1, 2, 3, 4, 5, 6, 7});
        rig.runningAt(100);
        rig.state.GameMode = tk::fromUtf8(mode);
        rig.runner.Label6_Click();
        EXPECT_TRUE(rig.log.events.empty()) << "jump acted in '" << mode << "'";
        EXPECT_EQ(int(rig.state.RunState), kRunRight);
        EXPECT_EQ(rig.state.GameMode, tk::fromUtf8(mode));
    }
    RunnerRig rig;
    rig.runningAt(100);
    rig.runner.Label3_Click();
    EXPECT_TRUE(rig.log.events.empty());
    // START in "run" leaves the runner where runningAt put it and logs nothing.
    EXPECT_EQ(int(rig.state.RunX), 100);
}

struct FolderCase {
    tk::Text appFolder;
    std::string openCommand;
    std::string jumpWave;
};

// Effects are the folder, a backslash and the file name, so the root folder gives two backslashes
// before jump.wav. The tune's quoted path for the same folder has a single one, and Korean folder
// names pass through unchanged in both.
TEST(SoundNamesTest, EffectsJoinFolderAndLiteralAndTunePathIsQuoted) {
    const FolderCase cases[] = {
        {u"\\games\\sky jump", "mci:open \"\\games\\sky jump\\bg.mp3\" alias mp wait",
         "wave:\\games\\sky jump\\jump.wav|1"},
        {u"\\", "mci:open \"\\bg.mp3\" alias mp wait", "wave:\\\\jump.wav|1"},
        {u"\\홈\\새싹 점프", "mci:open \"\\홈\\새싹 점프\\bg.mp3\" alias mp wait",
         "wave:\\홈\\새싹 점프\\jump.wav|1"},
    };
    for (const auto& c : cases) {
        RunnerRig rig(c.appFolder);
        rig.hang({0, 1, 2, 3, 4, 5, 6, 7});
        rig.runner.Label3_Click();
        rig.runner.Label6_Click();
        EXPECT_EQ(rig.log.matching("mci:open"), enginetest::Events{c.openCommand});
        EXPECT_EQ(rig.log.matching("wave:"), enginetest::Events{c.jumpWave});
    }
}

}  // namespace
