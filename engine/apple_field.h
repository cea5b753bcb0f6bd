#pragma once
// Placing the eight apples of a stage in random columns.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/game_state.h"

namespace engine {

// Source of single-precision numbers in [0, 1) that is re-seeded from a clock
// reading before each draw.
class Randomizer {
  public:
    virtual ~Randomizer() = default;
    // Mixes the reading into the current state. The rest of the state stays,
    // so draws keep changing while the clock stands still.
    virtual void reseed(std::int64_t clockReading) = 0;
    virtual float nextSingle() = 0;
};

// xoshiro256** with the clock reading folded into one state word per re-seed.
class XoshiroRandomizer : public Randomizer {
  public:
    explicit XoshiroRandomizer(std::uint64_t seed = 0x5eed5a1dULL);
    void reseed(std::int64_t clockReading) override;
    float nextSingle() override;

  private:
    std::uint64_t next();
    std::array<std::uint64_t, 4> state_{};
};

// A clock reading; any unit, it only has to change over time.
using Clock = std::function<std::int64_t()>;

// Nanoseconds of the system clock.
std::int64_t systemClockReading();

// Hangs apples 0..7 in eight distinct columns out of ten at tops 20..69, all
// hanging. Writes only X, Y and Taken of entries 0..7. No trap: an error ends
// the placement where it happened.
void Set_Apples(GameState& state, Randomizer& random, const Clock& clock);

}  // namespace engine
