#pragma once
// Timestamps of a timer's ticks, taken with QueryPerformanceCounter on the
// thread that handles them and written as text when the log ends: one tick a
// line, microseconds since the first tick. bench/windows/tick_jitter.py reads
// these files.
//
// The game's tick can log the same way: a build that defines
// SKYJUMP_TICK_LOG_FILE (a file name, e.g. through a CMake cache variable)
// makes one TickLog and calls tick() first thing in each tick handler. The
// program itself reads no environment variable or command line for it.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

class TickLog {
  public:
    // Room for an hour of 20 ticks a second without reallocating while ticking.
    static constexpr std::size_t kReservedTicks = 20 * 3600;

    explicit TickLog(std::wstring fileName) : fileName_(std::move(fileName)) {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        frequency_ = frequency.QuadPart;
        ticks_.reserve(kReservedTicks);
    }
    ~TickLog() { write(); }
    TickLog(const TickLog&) = delete;
    TickLog& operator=(const TickLog&) = delete;

    void tick() {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        ticks_.push_back(now.QuadPart);
    }

    std::size_t count() const { return ticks_.size(); }

    // Writes the file once; later calls do nothing. Whether it was written.
    bool write() {
        if (written_) return true;
        written_ = true;
        FILE* out = _wfopen(fileName_.c_str(), L"w");
        if (!out) return false;
        for (std::int64_t t : ticks_) {
            const long long micros = (long long)((t - ticks_.front()) * 1000000 / frequency_);
            std::fprintf(out, "%lld\n", micros);
        }
        return std::fclose(out) == 0;
    }

  private:
    std::wstring fileName_;
    std::int64_t frequency_ = 1;
    std::vector<std::int64_t> ticks_;
    bool written_ = false;
};

}  // namespace bench
