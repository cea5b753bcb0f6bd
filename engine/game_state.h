#pragma once
// The play state shared by the stage selection, the hot spots, the timer tick
// and the runner, with the numbers that fix the runner's motion.

#include <array>
#include <string>
#include <string_view>

#include "toolkit/runtime.h"

namespace engine {

// Play field and picture sizes, in pixels.
inline constexpr int kFieldWidth = 681;
inline constexpr int kFieldHeight = 566;
inline constexpr int kAppleWidth = 68;
inline constexpr int kAppleHeight = 71;
inline constexpr int kRunnerCellWidth = 70;
inline constexpr int kRunnerCellHeight = 121;
inline constexpr int kRunnerSheetCount = 3;

// Start position of the runner.
inline constexpr int kStartX = 36;
inline constexpr int kStartY = 426;
inline constexpr int kStartFrame = 0;

// Runner states; the state also picks the sprite sheet.
inline constexpr int kRunRight = 0;
inline constexpr int kRunLeft = 1;
inline constexpr int kInFlight = 2;

// Running: 16 pixels per tick, turning once past these edges.
inline constexpr int kRunStep = 16;
inline constexpr int kRightTurnAbove = 590;
inline constexpr int kLeftTurnBelow = 25;
inline constexpr int kLastFrame = 3;
inline constexpr std::array<int, 4> kBobHeights{426, 402, 378, 402};

// Flight: 32 pixels up per tick; with no target it ends above this line.
inline constexpr int kFlightStep = 32;
inline constexpr int kTopLimit = 80;

// Target search: an apple is aimed at when its centre lies strictly inside
// the runner's span, which is one sprite cell wide.
inline constexpr int kRunnerWidth = kRunnerCellWidth;
inline constexpr int kAppleCentreOffset = 34;

// Scoring.
inline constexpr int kStageScore = 160;
inline constexpr int kHintCost = 10;

// Apple placement: eight apples in ten columns, tops 20..69.
inline constexpr int kAppleCount = 8;
// The tables run from index 0 to the count, one slot past the last apple
// and the last column, as the game's tables always have: the spare apple slot
// is never placed or drawn, and the spare column flag is never set.
inline constexpr int kAppleSlots = kAppleCount + 1;
inline constexpr int kColumnCount = 10;
inline constexpr int kColumnFlagSlots = kColumnCount + 1;
// The target index when no apple was aimed at: just past the apple table, so
// that "TargetApple < kNoTarget" means an apple is aimed at.
inline constexpr int kNoTarget = kAppleSlots;
inline constexpr int kColumnSpacing = 54;
inline constexpr int kFirstColumnX = 50;
inline constexpr int kAppleTopMin = 20;
inline constexpr int kAppleTopRange = 50;
// A caught apple is marked 1; readers only test it against 0.
inline constexpr int kTakenMark = 1;

// Phases of play. Only "run" is ever compared against.
// Each fits a string's inline buffer: setting the phase allocates nothing.
inline constexpr std::u16string_view kModeEnd = u"end";
inline constexpr std::u16string_view kModeReady = u"ready";
inline constexpr std::u16string_view kModeRun = u"run";
inline constexpr std::u16string_view kModePlay = u"play";
inline constexpr std::u16string_view kModeHint = u"hint";
inline constexpr std::u16string_view kModeScore = u"score";

struct AppleRecord {
    tk::Int16 X;
    tk::Int16 Y;
    tk::Int16 Taken;
};

// Everything starts at 0, false or empty, as at program start.
struct GameState {
    tk::Int16 RunX;
    tk::Int16 RunY;
    tk::Int16 RunState;
    tk::Int16 RunFrame;
    tk::Table<AppleRecord, kAppleSlots> Apples;
    tk::Int16 TargetApple;
    tk::Int16 Score;
    // True while the runner stands still: before the first START, after a
    // catch, a miss or the end of a flight. The tick then draws no runner step.
    tk::Int16 Frozen;
    std::u16string GameMode;
    // Flags of the main window, kept beside the rest of the play state.
    // Playing: a round is under way, from START until the answer panel
    // closes; the stage numbers and the lesson menu are locked meanwhile.
    tk::Int16 Playing;
    // CanScore: the answer panel has been closed, so 점수보기 may show the
    // points; a new stage locks it again.
    tk::Int16 CanScore;
};

}  // namespace engine
