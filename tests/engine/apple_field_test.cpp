/*
 * Tests the apple placement and the game state it fills, using a real generator, a scripted
 * generator and a clock that stands still. Sentinels in every other field show that placement
 * writes only Apples[0..7]. expectPlacementValid checks that each apple sits on one of ten columns
 * 54 apart from X 50, has a Y in 20..69, is untaken, and has a column of its own. The scripted
 * cases pin the exact order of re-seeds and draws and how draw values become columns and heights.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/apple_field.h"
#include "engine_fakes.h"

namespace {

using engine::GameState;
using enginetest::EventLog;
using enginetest::ScriptedRandomizer;

// Sentinels in every field Set_Apples must leave alone.
GameState stateWithSentinels() {
    GameState s;
    s.RunX = 311;
    s.RunY = -7;
    s.RunState = 2;
    s.RunFrame = 3;
    s.TargetApple = 5;
    s.Score = 130;
    s.Frozen = tk::kTrue;
    s.GameMode = u"hint";
    s.Playing = tk::kTrue;
    s.CanScore = tk::kTrue;
    // Index 8 is a valid slot, since only index 9 throws below, but it lies past the eight placed
    // apples; its sentinel shows that placement stops at index 7.
    s.Apples[8] = {1234, 4321, 7};
    // Old apples start taken and at 999, so a placement that skipped an apple or left Taken set
    // fails the checks.
    for (int i = 0; i < 8; ++i) s.Apples[i] = {999, 999, 1};
    return s;
}

void expectPlacementValid(const GameState& s) {
    std::set<int> columns;
    for (int i = 0; i < 8; ++i) {
        const auto& a = s.Apples[i];
        // Worked: X 536 gives offset 486 = 9 × 54, so column 9; X 51 leaves a remainder of 1 and
        // fails.
        const int offset = int(a.X) - 50;
        ASSERT_EQ(offset % 54, 0) << "apple " << i << " X " << int(a.X);
        ASSERT_GE(offset / 54, 0);
        ASSERT_LE(offset / 54, 9);
        columns.insert(offset / 54);
        EXPECT_GE(int(a.Y), 20) << "apple " << i;
        EXPECT_LE(int(a.Y), 69) << "apple " << i;
        EXPECT_EQ(int(a.Taken), 0) << "apple " << i;
    }
    EXPECT_EQ(columns.size(), 8u) << "two apples share a column";
}

void expectOtherStateUntouched(const GameState& s) {
    EXPECT_EQ(int(s.Apples[8].X), 1234);
    EXPECT_EQ(int(s.Apples[8].Y), 4321);
    EXPECT_EQ(int(s.Apples[8].Taken), 7);
    EXPECT_EQ(int(s.RunX), 311);
    EXPECT_EQ(int(s.RunY), -7);
    EXPECT_EQ(int(s.RunState), 2);
    EXPECT_EQ(int(s.RunFrame), 3);
    EXPECT_EQ(int(s.TargetApple), 5);
    EXPECT_EQ(int(s.Score), 130);
    EXPECT_EQ(int(s.Frozen), tk::kTrue);
    EXPECT_EQ(s.GameMode, u"hint");
    EXPECT_EQ(int(s.Playing), tk::kTrue);
    EXPECT_EQ(int(s.CanScore), tk::kTrue);
}

TEST(GameStateTest, StartsAllZeroFalseAndEmpty) {
    GameState s;
    for (int v : {int(s.RunX), int(s.RunY), int(s.RunState), int(s.RunFrame), int(s.TargetApple),
                  int(s.Score), int(s.Frozen), int(s.Playing), int(s.CanScore)})
        EXPECT_EQ(v, 0);
    for (const auto& a : s.Apples) {
        EXPECT_EQ(int(a.X), 0);
        EXPECT_EQ(int(a.Y), 0);
        EXPECT_EQ(int(a.Taken), 0);
    }
    EXPECT_TRUE(s.GameMode.empty());
    // Apples indexing is checked: index 9 raises tk::RuntimeError instead of reading past the
    // array.
    EXPECT_THROW(s.Apples[9], tk::RuntimeError);
}

TEST(SetApplesTest, RealGeneratorKeepsInvariantsAndTouchesNothingElse) {
    engine::XoshiroRandomizer random;
    std::set<std::vector<int>> layouts;
    for (int round = 0; round < 300; ++round) {
        GameState s = stateWithSentinels();
        engine::Set_Apples(s, random, engine::systemClockReading);
        expectPlacementValid(s);
        expectOtherStateUntouched(s);
        std::vector<int> layout;
        // Y never exceeds 69, so X*100+Y keeps every apple distinct and the vector identifies the
        // whole layout.
        for (int i = 0; i < 8; ++i) layout.push_back(int(s.Apples[i].X) * 100 + int(s.Apples[i].Y));
        layouts.insert(layout);
    }
    // Up to nine repeated layouts among the 300 rounds are tolerated.
    EXPECT_GT(layouts.size(), 290u) << "placements repeat";
}

// Gives up with an error instead of letting a stuck placement spin for ever.
class DrawLimit : public engine::Randomizer {
  public:
    explicit DrawLimit(engine::Randomizer& inner) : inner_(inner) {}
    void reseed(std::int64_t clockReading) override { inner_.reseed(clockReading); }
    // One DrawLimit serves all 100 rounds of the test below, so the 100000 limit caps the draws of
    // every round together.
    float nextSingle() override {
        if (++draws_ > 100000) throw std::runtime_error("the draws keep repeating");
        return inner_.nextSingle();
    }

  private:
    engine::Randomizer& inner_;
    int draws_ = 0;
};

// The clock moves far more slowly than the draws; a re-seed that restarted
// from the reading alone would repeat one taken column for ever.
TEST(SetApplesTest, StandingClockStillEndsWithEightDistinctColumns) {
    engine::XoshiroRandomizer generator;
    DrawLimit random(generator);
    // Every reading returns the same value, so each re-seed gets the same clock reading.
    const engine::Clock frozen = [] { return std::int64_t{1700000000}; };
    std::set<int> columnsSeen;
    std::set<int> firstLayoutColumns;
    // previous starts all zero, and no valid layout has X 0, so round 0 can never count as a
    // repeat.
    GameState previous;
    for (int round = 0; round < 100; ++round) {
        GameState s = stateWithSentinels();
        ASSERT_NO_THROW(engine::Set_Apples(s, random, frozen)) << "round " << round;
        expectPlacementValid(s);
        bool sameAsPrevious = true;
        for (int i = 0; i < 8; ++i) {
            columnsSeen.insert(int(s.Apples[i].X));
            sameAsPrevious = sameAsPrevious && s.Apples[i].X == previous.Apples[i].X &&
                             s.Apples[i].Y == previous.Apples[i].Y;
        }
        EXPECT_FALSE(sameAsPrevious) << "round " << round << " repeated the layout";
        previous = s;
    }
    // Only ten columns exist, so across 100 rounds each must turn up at least once.
    EXPECT_EQ(columnsSeen.size(), 10u);
}

TEST(SetApplesTest, ReseedsBeforeEveryDrawIncludingRejectedColumns) {
    EventLog log;
    // Apple 0: column 0, height 0.0; apple 1: column 0 again (rejected), then
    // column 9 with the largest single below 1, height just under 1; apples
    // 2..7: columns 1..6, heights 0.5.
    std::deque<float> values{0.05f, 0.0f, 0.01f, 0.99999994f, 0.99999994f};
    for (int c = 1; c <= 6; ++c) {
        values.push_back(0.1f * c + 0.01f);
        values.push_back(0.5f);
    }
    ScriptedRandomizer random(log, values);
    // The clock counts up on each reading, so the log shows which reading each re-seed received.
    std::int64_t tick = 40;
    GameState s;
    engine::Set_Apples(s, random, [&] { return tick++; });

    enginetest::Events expected;
    // One re-seed precedes each of the 17 draws: eight columns, eight heights and the one rejected
    // column.
    for (int i = 0; i < 17; ++i) {
        expected.push_back("reseed:" + std::to_string(40 + i));
        expected.push_back("draw");
    }
    EXPECT_EQ(log.events, expected);

    // The values imply that a draw of 0.5 gives height 45 and that the largest single below 1
    // gives column 9 (X 536) and height 69.
    const int xs[8] = {50, 536, 104, 158, 212, 266, 320, 374};
    const int ys[8] = {20, 69, 45, 45, 45, 45, 45, 45};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(int(s.Apples[i].X), xs[i]) << "apple " << i;
        EXPECT_EQ(int(s.Apples[i].Y), ys[i]) << "apple " << i;
    }
}

TEST(SetApplesTest, ErrorEndsPlacementKeepingApplesPlacedSoFar) {
    EventLog log;
    // Enough numbers for two apples only: the third draw throws.
    ScriptedRandomizer random(log, {0.05f, 0.2f, 0.15f, 0.4f});
    GameState s = stateWithSentinels();
    EXPECT_THROW(engine::Set_Apples(s, random, [] { return std::int64_t{0}; }), std::runtime_error);
    EXPECT_EQ(int(s.Apples[0].X), 50);
    EXPECT_EQ(int(s.Apples[0].Y), 30);
    EXPECT_EQ(int(s.Apples[1].X), 104);
    EXPECT_EQ(int(s.Apples[1].Y), 40);
    // Apple 2 keeps its sentinel, so nothing is written for the apple whose draw failed.
    EXPECT_EQ(int(s.Apples[2].X), 999);
}

}  // namespace
