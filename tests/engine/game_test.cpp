/*
 * Runs the whole engine on GameRig and compares each shown frame pixel for pixel with
 * expectedFrame, a model built from a sprite list with apples in index order and the runner last,
 * which is the drawing order the engine must keep. The worked catch checks state, sound and
 * captions tick by tick. Other tests pin the sheet shown at each lap end, overlap order, clipping
 * at the edges, what a tick still draws when the runner or the catch fails, and that the field
 * pictures keep their own pixels. The concurrency tests queue a tick in the window's pending slot,
 * so it runs inside an engine call.
 */
#include <gtest/gtest.h>

#include "game_rig.h"

namespace {

using namespace engine;
using namespace enginetest;

// One expected row: the frame and runner position just after the given tick.
struct TickRow {
    int tick;
    int frame;
    int runX;
    int runY;
};

// Apple 3 in column 1 (X 104, centre 138, Y 40); the others elsewhere.
const std::array<int, 8> kColumns = {3, 4, 5, 1, 6, 7, 8, 9};
const std::array<int, 8> kTops = {22, 69, 50, 40, 31, 20, 60, 45};

TEST(WorkedSequenceTest, CatchOfAppleThreeTickByTick) {
    GameRig rig;
    rig.hang(kColumns, kTops);
    rig.state().Score = 160;
    rig.state().Frozen = tk::kTrue;
    rig.state().GameMode = u"ready";
    rig.game.Label3_Click();
    ASSERT_TRUE(rig.window.timerEnabled);

    // Each running tick moves 16 to the right from 36, and the frame steps 1, 2, 3, 0; Y follows
    // the frame: 402, 378, 402, 426.
    const TickRow running[] = {{1, 1, 52, 402}, {2, 2, 68, 378}, {3, 3, 84, 402}, {4, 0, 100, 426}};
    for (const auto& r : running) {
        // Apples are read before the tick because the frame shows them as they stood before
        // anything that tick takes.
        const auto apples = rig.hangingApples();
        rig.game.Timer1_Timer();
        EXPECT_EQ(int(rig.state().RunFrame), r.frame) << "tick " << r.tick;
        EXPECT_EQ(int(rig.state().RunX), r.runX) << "tick " << r.tick;
        EXPECT_EQ(int(rig.state().RunY), r.runY) << "tick " << r.tick;
        auto sprites = apples;
        sprites.push_back({r.runX, r.runY, false, 0, r.frame});
        EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)))
            << "tick " << r.tick;
    }

    // At RunX 100 the jump targets apple 3 in column 1 and turns to RunState 2, the flight sheet.
    rig.game.Label6_Click();
    EXPECT_EQ(rig.state().GameMode, u"play");
    EXPECT_EQ(int(rig.state().RunState), 2);
    EXPECT_EQ(int(rig.state().TargetApple), 3);

    // The flight starts at 426 and rises 32 per tick, so 13 ticks reach 10; the catch comes on
    // tick 17.
    const int flightYs[] = {394, 362, 330, 298, 266, 234, 202, 170, 138, 106, 74, 42, 10};
    for (int k = 0; k < 13; ++k) {
        const int tick = 5 + k;
        const auto apples = rig.hangingApples();
        rig.game.Timer1_Timer();
        const int frame = tick % 4;
        EXPECT_EQ(int(rig.state().RunFrame), frame) << "tick " << tick;
        EXPECT_EQ(int(rig.state().RunX), 100) << "tick " << tick;
        EXPECT_EQ(int(rig.state().RunY), flightYs[k]) << "tick " << tick;
        auto sprites = apples;  // tick 17 still draws apple 3, under the runner
        sprites.push_back({100, flightYs[k], false, 2, frame});
        EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)))
            << "tick " << tick;
        if (tick < 17) {
            EXPECT_EQ(int(rig.state().Frozen), tk::kFalse) << "tick " << tick;
            // Until the catch, exactly one sound file has been played.
            EXPECT_EQ(rig.log.matching("wave:").size(), 1) << "tick " << tick;
        }
    }

    // Tick 17: the catch.
    EXPECT_EQ(rig.log.matching("wave:").back(), "wave:\\games\\sky jump\\next.wav|1");
    EXPECT_EQ(rig.window.hintCaption, u"낱말4");
    EXPECT_EQ(int(rig.state().Apples[3].Taken), 1);
    // The catch takes 10 off 160 and shows answer caption 3, which ends in 4.
    EXPECT_EQ(int(rig.state().Score), 150);
    EXPECT_EQ(int(rig.state().Frozen), tk::kTrue);
    EXPECT_EQ(rig.state().GameMode, u"hint");
    EXPECT_TRUE(rig.window.hintPanelVisible);

    // Tick 18 on: neither apple 3 nor the runner.
    for (int tick = 18; tick <= 20; ++tick) {
        rig.game.Timer1_Timer();
        auto sprites = rig.hangingApples();
        ASSERT_EQ(sprites.size(), 7u);
        EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)))
            << "tick " << tick;
        EXPECT_EQ(int(rig.state().RunY), 10) << "a frozen runner moved";
    }
    // One refresh per tick: 4 running, 13 flying and 3 frozen make 20, and the clicks add none.
    EXPECT_EQ(rig.mainRefreshes, 20);
}

TEST(FrameTest, LapShowsTheNewDirectionsSheetInTheTurningTick) {
    GameRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7}, {20, 30, 40, 50, 60, 69, 25, 35});
    rig.game.Label3_Click();
    int x = 36;
    for (int tick = 1; tick <= 72; ++tick) {
        // Ticks 1..34 run right to 580, 35 reaches 596, 36..70 run left to 36,
        // 71 reaches 20, 72 is back at 36.
        x = tick <= 35 ? 36 + 16 * tick : tick <= 71 ? 596 - 16 * (tick - 35) : 36;
        // A tick that reaches an edge already draws the sheet of its new direction: sheet 1 from
        // tick 35 at 596, and sheet 0 again from tick 71 at 20.
        const int sheet = (tick >= 35 && tick <= 70) ? 1 : 0;
        const int frame = tick % 4;
        rig.game.Timer1_Timer();
        auto sprites = rig.hangingApples();
        sprites.push_back({x, kBobHeights[std::size_t(frame)], false, sheet, frame});
        ASSERT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)))
            << "tick " << tick;
    }
}

TEST(FrameTest, HigherIndexAppleAndThenRunnerLieOnTop) {
    GameRig rig;
    // Apple 2 in column 2 is overlapped by apple 5 (column 1, on its left)
    // and apple 6 (column 3, on its right); apple 4 in column 6 lies under
    // the runner.
    rig.hang({9, 8, 2, 7, 6, 1, 3, 5}, {30, 30, 30, 30, 30, 30, 30, 30});
    // Flight state is set directly: one step takes RunY from 40 to 8 and wraps RunFrame from 3 to
    // 0.
    rig.state().Frozen = tk::kFalse;
    rig.state().RunState = 2;
    rig.state().RunX = 400;
    rig.state().RunY = 40;  // one flight step puts its top at 8
    rig.state().RunFrame = 3;
    rig.state().TargetApple = 9;
    rig.game.Timer1_Timer();

    auto sprites = rig.hangingApples();
    sprites.push_back({400, 8, false, 2, 0});
    EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)));

    // Spot checks that do not lean on the model's order.
    const tk::Picture& shown = rig.pics.main.picture();
    // x 165: apple 5 (X 104, cell column 61) over apple 2 (X 158, column 7).
    EXPECT_EQ(shown.pixel(165, 75) | 0xff000000u, *appleFigure(61, 45));
    // x 218: apple 6 (X 212, cell column 6) over apple 2 (column 60).
    EXPECT_EQ(shown.pixel(218, 75) | 0xff000000u, *appleFigure(6, 45));
    // (420, 60): the runner (X 400, top 8) over apple 4 (X 374).
    EXPECT_EQ(shown.pixel(420, 60) | 0xff000000u, *runnerFigure(2, 0, 20, 52));
}

TEST(FrameTest, FrozenFrameHasNoRunnerAndTakenApplesAreNeverDrawn) {
    GameRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7}, {20, 30, 40, 50, 60, 69, 25, 35});
    // Apples 1, 4 and 6 are taken and must stay undrawn; the frozen tick draws no runner and
    // leaves RunY alone.
    for (int i : {1, 4, 6}) rig.state().Apples[i].Taken = 1;
    rig.state().Frozen = tk::kTrue;
    rig.state().RunX = 100;
    rig.state().RunY = 300;
    rig.game.Timer1_Timer();
    EXPECT_TRUE(
        sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, rig.hangingApples())));
    EXPECT_EQ(int(rig.state().RunY), 300);

    // Unfrozen with RunState 0, one tick runs from RunX 100 to 116 with frame 1 at height 402, and
    // with every apple taken only the runner is drawn.
    for (int i = 0; i < 8; ++i) rig.state().Apples[i].Taken = 1;
    rig.state().Frozen = tk::kFalse;
    rig.game.Timer1_Timer();
    EXPECT_TRUE(sameImage(rig.pics.main.picture(),
                          expectedFrame(rig.pics.field, {{116, 402, false, 0, 1}})));
}

TEST(FrameTest, TakenTargetIsNotDrawnDuringItsFlight) {
    GameRig rig;
    rig.hang(kColumns, kTops);
    // Apple 3 is already taken, so the flight shows seven apples over the same 13 steps as the
    // worked catch and ends frozen but still in play mode, with no switch to hint.
    rig.state().Apples[3].Taken = 1;
    rig.state().GameMode = u"run";
    rig.state().RunX = 100;
    rig.state().RunY = 426;
    rig.state().Frozen = tk::kFalse;
    rig.game.Label6_Click();
    for (int y = 394; y >= 10; y -= 32) {
        rig.game.Timer1_Timer();
        auto sprites = rig.hangingApples();
        ASSERT_EQ(sprites.size(), 7u);
        sprites.push_back({100, y, false, 2, int(rig.state().RunFrame)});
        ASSERT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)))
            << "RunY " << y;
    }
    EXPECT_EQ(int(rig.state().Frozen), tk::kTrue);
    EXPECT_EQ(rig.state().GameMode, u"play");
}

TEST(FrameTest, RunnerAboveTheFieldIsClippedAtTheTopEdge) {
    GameRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7}, {20, 20, 20, 20, 20, 20, 20, 20});
    // A flight aimed at apple 3 (top 20) from RunY 20 ends at 20 - 32 = -12.
    rig.state().Frozen = tk::kFalse;
    rig.state().RunState = 2;
    rig.state().RunX = 200;
    rig.state().RunY = 20;
    rig.state().RunFrame = 0;
    rig.state().TargetApple = 3;
    rig.game.Timer1_Timer();
    ASSERT_EQ(int(rig.state().RunY), -12);
    auto sprites = std::vector<Sprite>(rig.hangingApples());
    // Apple 3 was drawn before the catch took it.
    sprites.insert(sprites.begin() + 3, Sprite{212, 20, true});
    sprites.push_back({200, -12, false, 2, 1});
    EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)));
}

TEST(FrameTest, SpritesAtTheFieldEdgesChangeOnlyPixelsInside) {
    GameRig rig;
    // Sprites reaching past every edge are drawn straight into the cleared buffer; only their
    // parts inside the field may change pixels.
    rig.game.Clear_Buffer();
    rig.game.Draw_Apple(-30, -20);
    rig.game.Draw_Apple(640, 530);
    rig.game.Draw_Runner(-40, 500, 3, 1);
    rig.game.Draw_Runner(650, -100, 2, 0);
    rig.game.Show_Buffer();
    const std::vector<Sprite> sprites = {
        {-30, -20, true}, {640, 530, true}, {-40, 500, false, 1, 3}, {650, -100, false, 0, 2}};
    EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)));
}

struct BadRunnerCase {
    int frame;
    int state;
};

TEST(FrameTest, RunnerSheetAndRowAreChecked) {
    // Only sheets 0..2 exist, so states 3 and -1 throw; frames 271 and -271 throw too.
    const BadRunnerCase cases[] = {{0, 3}, {0, -1}, {271, 0}, {-271, 2}};
    for (const auto& c : cases) {
        GameRig rig;
        rig.game.Clear_Buffer();
        EXPECT_THROW(rig.game.Draw_Runner(100, 100, c.frame, c.state), tk::RuntimeError)
            << "frame " << c.frame << " state " << c.state;
        rig.game.Show_Buffer();
        // Each failed draw must leave the buffer untouched, so showing it still gives the bare
        // field.
        EXPECT_TRUE(sameImage(rig.pics.main.picture(), rig.pics.field));
    }
    GameRig rig;
    rig.game.Clear_Buffer();
    EXPECT_NO_THROW(rig.game.Draw_Runner(100, 100, 270, 0));  // row 32670: outside the sheet
    rig.game.Show_Buffer();
    EXPECT_TRUE(sameImage(rig.pics.main.picture(), rig.pics.field));
}

TEST(FrameTest, TickStillShowsAFrameWhenTheRunnerFails) {
    GameRig rig;
    rig.hang(kColumns, kTops);
    rig.state().Frozen = tk::kFalse;
    // Move_Runner still advances the frame, and the frame shows the apples without a runner, with
    // exactly one refresh.
    rig.state().RunState = 7;  // no sheet for it
    rig.game.Timer1_Timer();
    EXPECT_EQ(int(rig.state().RunFrame), 1) << "Move_Runner ran";
    EXPECT_TRUE(
        sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, rig.hangingApples())));
    EXPECT_EQ(rig.mainRefreshes, 1);
}

TEST(FrameTest, TickDrawsTheRunnerWhenMoveRunnerFails) {
    GameRig rig;
    rig.hang(kColumns, kTops);
    rig.state().Score = 160;
    rig.state().Frozen = tk::kFalse;
    rig.state().RunState = 2;
    rig.state().RunX = 100;
    rig.state().RunY = 42;
    rig.state().RunFrame = 0;
    rig.state().TargetApple = 3;
    // The catch at RunY 10 reads apple 3's answer caption; making that throw shows the tick still
    // draws the runner, while the score change and the freeze never happen.
    rig.window.failAnswer = true;
    const auto apples = rig.hangingApples();
    rig.game.Timer1_Timer();
    EXPECT_EQ(int(rig.state().Score), 160);
    EXPECT_EQ(int(rig.state().Frozen), tk::kFalse);
    auto sprites = apples;
    sprites.push_back({100, 10, false, 2, 1});
    EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)));
}

TEST(FrameTest, ClearThenShowLeavesTheBareBackground) {
    GameRig rig;
    rig.hang(kColumns, kTops);
    rig.game.Label3_Click();
    rig.game.Timer1_Timer();
    ASSERT_FALSE(sameImage(rig.pics.main.picture(), rig.pics.field));
    rig.game.Clear_Buffer();
    rig.game.Show_Buffer();
    EXPECT_TRUE(sameImage(rig.pics.main.picture(), rig.pics.field));
    // One refresh comes from the tick and one from Show_Buffer.
    EXPECT_EQ(rig.mainRefreshes, 2);
}

TEST(FrameTest, FieldPicturesGetTheirOwnPixelsOnceAndKeepThem) {
    GameRig rig;
    const std::uint32_t* bg = rig.pics.bg.picture().data();
    const std::uint32_t* src = rig.pics.src.picture().data();
    const std::uint32_t* shown = rig.pics.main.picture().data();
    // All three pictures own separate pixel storage from the moment the rig is built.
    EXPECT_NE(src, bg);
    EXPECT_NE(shown, bg);
    EXPECT_NE(src, shown);
    rig.hang(kColumns, kTops);
    rig.game.Label3_Click();
    for (int t = 0; t < 10; ++t) rig.game.Timer1_Timer();
    EXPECT_EQ(rig.pics.src.picture().data(), src) << "the buffer was copied during a tick";
    EXPECT_EQ(rig.pics.main.picture().data(), shown) << "the field was copied during a tick";
    EXPECT_TRUE(sameImage(rig.pics.bg.picture(), makeField())) << "the background was drawn on";
}

// Pending events run inside the music commands: a tick there sees the state
// of that moment.
TEST(ConcurrencyTest, TickInsideStartMovesTheFlightFromItsOldPosition) {
    GameRig rig;
    rig.hang(kColumns, kTops);
    rig.state().GameMode = u"run";
    rig.state().RunX = 100;
    rig.state().RunY = 426;
    rig.state().Frozen = tk::kFalse;
    rig.game.Label6_Click();
    for (int t = 0; t < 7; ++t) rig.game.Timer1_Timer();
    // Seven flight steps from 426 leave 426 - 7 × 32 = 202.
    ASSERT_EQ(int(rig.state().RunY), 202);
    const int frameBefore = int(rig.state().RunFrame);

    int yInsideTick = 0;
    rig.window.pending = [&] {
        rig.game.Timer1_Timer();
        yInsideTick = int(rig.state().RunY);
    };
    const auto apples = rig.hangingApples();
    rig.game.Label3_Click();
    // The inner tick saw the flight at 202 and moved it to 170, and its frame stays shown; the
    // start's reset to RunX 36, RunY 426 and RunState 0 lands after it.
    EXPECT_EQ(yInsideTick, 170);
    auto sprites = apples;
    sprites.push_back({100, 170, false, 2, (frameBefore + 1) % 4});
    EXPECT_TRUE(sameImage(rig.pics.main.picture(), expectedFrame(rig.pics.field, sprites)));
    EXPECT_EQ(int(rig.state().RunX), 36);
    EXPECT_EQ(int(rig.state().RunY), 426);
    EXPECT_EQ(int(rig.state().RunState), 0);
}

TEST(ConcurrencyTest, TickInsideJumpChoosesTheTargetAfterThatStep) {
    struct Case {
        bool tickInside;
        int target;
        int runX;
    };
    // Column 2 holds apple 0, column 1 apple 3: at 116 only column 1 is in
    // the span, at 132 both, and the lower index wins.
    const Case cases[] = {{false, 3, 116}, {true, 0, 132}};
    for (const auto& c : cases) {
        GameRig rig;
        rig.hang({2, 4, 5, 1, 6, 7, 8, 9}, kTops);
        rig.game.Label3_Click();
        for (int t = 0; t < 5; ++t) rig.game.Timer1_Timer();
        ASSERT_EQ(int(rig.state().RunX), 116);
        // The queued tick runs inside the jump before the target is chosen, so the choice sees
        // RunX 132, not 116.
        if (c.tickInside) rig.window.pending = [&] { rig.game.Timer1_Timer(); };
        rig.game.Label6_Click();
        EXPECT_EQ(int(rig.state().TargetApple), c.target) << "tick inside: " << c.tickInside;
        EXPECT_EQ(int(rig.state().RunX), c.runX);
        EXPECT_EQ(int(rig.state().RunState), 2);
    }
}

TEST(GameTest, TuneIsNamedInTheApplicationFolderWithOneSeparator) {
    GameRig rig;
    // The rig's folder has no trailing separator, and the open command must join it to the file
    // name with exactly one.
    rig.game.Play_Song();
    EXPECT_EQ(rig.log.matching("mci:open"),
              Events{"mci:open \"\\games\\sky jump\\bg.mp3\" alias mp wait"});
}

TEST(GameTest, SetApplesPlacesEightDistinctColumns) {
    GameRig rig;
    // The game's own placement, with its own generator and clock, must still give eight distinct
    // columns.
    rig.game.Set_Apples();
    std::set<int> xs;
    for (int i = 0; i < 8; ++i) xs.insert(int(rig.state().Apples[i].X));
    EXPECT_EQ(xs.size(), 8u);
}

}  // namespace
