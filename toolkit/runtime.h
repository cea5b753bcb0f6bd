#pragma once
// Value rules shared by every layer: 16-bit integers whose arithmetic checks
// for overflow, range-checked tables, and handlers that skip a failing step.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

namespace tk {

// A run-time error of the game's own rules (overflow, index out of range).
class RuntimeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Booleans are stored as 0 and -1.
inline constexpr std::int16_t kFalse = 0;
inline constexpr std::int16_t kTrue = -1;

// 16-bit signed integer; every arithmetic step checks for overflow.
class Int16 {
  public:
    constexpr Int16() = default;
    constexpr Int16(int value) : value_(narrow(value)) {}  // NOLINT: implicit by design

    constexpr operator int() const { return value_; }  // NOLINT
    constexpr std::int16_t value() const { return value_; }

    constexpr Int16& operator+=(int rhs) { return *this = Int16(int(value_) + rhs); }
    constexpr Int16& operator-=(int rhs) { return *this = Int16(int(value_) - rhs); }
    constexpr Int16& operator*=(int rhs) { return *this = Int16(int(value_) * rhs); }

    friend constexpr Int16 operator+(Int16 a, Int16 b) { return Int16(int(a) + int(b)); }
    friend constexpr Int16 operator-(Int16 a, Int16 b) { return Int16(int(a) - int(b)); }
    friend constexpr Int16 operator*(Int16 a, Int16 b) { return Int16(int(a) * int(b)); }
    // Mixed with plain int the result is still checked to 16 bits.
    friend constexpr Int16 operator+(Int16 a, int b) { return Int16(int(a) + b); }
    friend constexpr Int16 operator+(int a, Int16 b) { return Int16(a + int(b)); }
    friend constexpr Int16 operator-(Int16 a, int b) { return Int16(int(a) - b); }
    friend constexpr Int16 operator-(int a, Int16 b) { return Int16(a - int(b)); }
    friend constexpr Int16 operator*(Int16 a, int b) { return Int16(int(a) * b); }
    friend constexpr Int16 operator*(int a, Int16 b) { return Int16(a * int(b)); }

  private:
    static constexpr std::int16_t narrow(int value) {
        if (value < std::numeric_limits<std::int16_t>::min() ||
            value > std::numeric_limits<std::int16_t>::max()) {
            throw RuntimeError("Overflow");
        }
        return static_cast<std::int16_t>(value);
    }
    std::int16_t value_ = 0;
};

// A table with fixed bounds 0..N-1 whose every index is range-checked.
template <class T, std::size_t N>
class Table {
  public:
    T& operator[](int index) { return items_[check(index)]; }
    const T& operator[](int index) const { return items_[check(index)]; }
    static constexpr int size() { return int(N); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    static std::size_t check(int index) {
        if (index < 0 || std::size_t(index) >= N) throw RuntimeError("Subscript out of range");
        return std::size_t(index);
    }
    std::array<T, N> items_{};
};

// Runs each step in turn; a step that fails is skipped and the next one runs,
// as the game's event handlers do.
template <class... Steps>
void trapSteps(Steps&&... steps) {
    (
        [&] {
            try {
                steps();
            } catch (const std::exception&) {
                // Skipped by design: the handler goes on with its next step.
            }
        }(),
        ...);
}

}  // namespace tk
