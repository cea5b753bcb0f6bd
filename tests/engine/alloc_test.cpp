// Counts heap allocations: a steady tick must create no objects.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game_rig.h"

namespace {
// Counts calls of the replaced operator new across the whole test binary; it is atomic so calls
// from any thread are counted.
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    ++gAllocations;
    // A zero-size request asks malloc for one byte, so a non-null pointer comes back as operator
    // new requires; failure throws bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace enginetest;

TEST(TickAllocationTest, RunningAndFrozenTicksAllocateNothing) {
    GameRig rig;
    rig.hang({0, 1, 2, 3, 4, 5, 6, 7}, {20, 30, 40, 50, 60, 69, 25, 35});
    rig.game.Label3_Click();
    rig.game.Timer1_Timer();

    // The start click and the first tick come before the baseline, so only steady ticks are
    // counted.
    const long before = gAllocations.load();
    for (int t = 0; t < 150; ++t) rig.game.Timer1_Timer();  // two laps and more
    EXPECT_EQ(gAllocations.load() - before, 0) << "running ticks allocated";

    rig.state().Frozen = tk::kTrue;
    const long frozenBefore = gAllocations.load();
    for (int t = 0; t < 20; ++t) rig.game.Timer1_Timer();
    EXPECT_EQ(gAllocations.load() - frozenBefore, 0) << "frozen ticks allocated";
}

}  // namespace
