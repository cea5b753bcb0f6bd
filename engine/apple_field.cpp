/*
 * Places the eight apples of a stage with an xoshiro256** generator that is re-seeded from the
 * clock before every draw. Set_Apples draws a column, draws again while that column is taken,
 * turns the column into an X and then draws a top. Every draw goes through reseed and nextSingle,
 * so the clock and the generator's running state both feed each number.
 */
#include "engine/apple_field.h"

#include <chrono>
#include <cmath>

namespace engine {

namespace {

std::uint64_t splitMix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// k must lie in 1..63, since a shift by 64 is undefined; next only uses 7 and 45.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// floor(r * n) for r in [0, 1); in double so that r * n never rounds up to n.
int scaleDown(float r, int n) { return int(std::floor(double(r) * n)); }

}  // namespace

// Each state word is the next value of the splitMix64 chain started at the seed.
XoshiroRandomizer::XoshiroRandomizer(std::uint64_t seed) {
    for (auto& word : state_) {
        seed = splitMix64(seed);
        word = seed;
    }
}

void XoshiroRandomizer::reseed(std::int64_t clockReading) {
    state_[0] += splitMix64(std::uint64_t(clockReading));
    // The all-zero state would stick; it cannot come back once left.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint64_t XoshiroRandomizer::next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

float XoshiroRandomizer::nextSingle() {
    // The top 24 bits fill a float's mantissa exactly: 0 .. 1 - 2^-24.
    return float(next() >> 40) * (1.0f / 16777216.0f);
}

std::int64_t systemClockReading() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Example: draws of 0.73 and then 0.5 give column floor(7.3) = 7, X = 7 * 54 + 50 = 428, and Y =
// floor(25.0) + 20 = 45. The retry loop has no bound and ends once a draw lands on a free column;
// at least three of the ten are free whenever a column is drawn.
void Set_Apples(GameState& state, Randomizer& random, const Clock& clock) {
    tk::Table<tk::Int16, kColumnFlagSlots> columnTaken;
    for (int c = 0; c < kColumnCount; ++c) columnTaken[c] = tk::kFalse;

    auto draw = [&] {
        random.reseed(clock());
        return random.nextSingle();
    };

    for (int n = 0; n < kAppleCount; ++n) {
        tk::Int16 column = scaleDown(draw(), kColumnCount);
        while (columnTaken[column] != tk::kFalse) column = scaleDown(draw(), kColumnCount);

        tk::Int16 x = column;
        x *= kColumnSpacing;
        x += kFirstColumnX;
        state.Apples[n].X = x;
        columnTaken[column] = tk::kTrue;

        tk::Int16 y = scaleDown(draw(), kAppleTopRange);
        y += kAppleTopMin;
        state.Apples[n].Y = y;
        state.Apples[n].Taken = 0;
    }
}

}  // namespace engine
