#pragma once
// Timestamps of a timer's ticks, taken with QueryPerformanceCounter on the
// thread that handles them, written as text: one tick a line, microseconds
// since the first tick. bench/windows/tick_jitter.py reads these files.
//
// The game's tick can log the same way: a build that defines
// SKYJUMP_TICK_LOG_FILE (a wide file name such as L"Z:\\tmp\\ticks.txt",
// e.g. from a CMake cache variable) makes one TickLog, calls tick() first
// thing in each 50 ms tick and flush() now and then (say every 20 ticks), so
// that the file is whole however the program ends. The program itself reads
// no environment variable or command line for it.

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

    explicit TickLog(const std::wstring& fileName) : file_(_wfopen(fileName.c_str(), L"w")) {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        frequency_ = frequency.QuadPart;
        ticks_.reserve(kReservedTicks);
    }
    ~TickLog() {
        flush();
        if (file_) std::fclose(file_);
    }
    TickLog(const TickLog&) = delete;
    TickLog& operator=(const TickLog&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    void tick() {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        ticks_.push_back(now.QuadPart);
    }

    std::size_t count() const { return ticks_.size(); }

    // Writes the ticks not written yet; whether the file has them all.
    bool flush() {
        if (!file_) return false;
        for (; written_ < ticks_.size(); ++written_) {
            const std::int64_t elapsed = ticks_[written_] - ticks_.front();
            std::fprintf(file_, "%lld\n", (long long)(elapsed * 1000000 / frequency_));
        }
        return std::fflush(file_) == 0;
    }

  private:
    std::FILE* file_;
    std::int64_t frequency_ = 1;
    std::vector<std::int64_t> ticks_;
    std::size_t written_ = 0;
};

}  // namespace bench
