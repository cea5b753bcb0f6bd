// One tick's frame composition against the cheapest possible frame: two plain
// copies of the play field. Goals: a tick (whole copies that touch only what
// changed) at most 0.40 of the two copies; the same copies made in full at
// most 1.15.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/game.h"
#include "toolkit/surface.h"
#include "toolkit/types.h"

namespace {

using namespace engine;

// Every window call is a no-op and answerCaption returns empty text, so the timed ticks measure
// the game's own frame work and no drawing of panels or captions.
class SilentWindow : public MainWindowPort {
  public:
    tk::Text answerCaption(int) override { return {}; }
    void setHintCaption(const tk::Text&) override {}
    void setHintPanelVisible(bool) override {}
    void setStageIndex(int) override {}
    void showStageWords() override {}
    void setAnswerPanelVisible(bool) override {}
    void setScoreCaption(const tk::Text&) override {}
    void setScorePanelVisible(bool) override {}
    void enableTimer() override {}
    void doEvents() override {}
};

// Reports every wave as played and every media command as Ok without doing anything, so sound
// never adds to a tick's time.
class SilentSound : public tk::SoundSystem {
  public:
    bool playWave(const std::u16string&, unsigned) override { return true; }
    tk::MediaStatus sendMediaCommand(const std::u16string&) override { return tk::MediaStatus::Ok; }
};

std::uint32_t rgb(int r, int g, int b) { return tk::Color(r, g, b).pixel(); }

// Red is x times seed masked to 0–255, green y masked the same way, and blue is 128. For example,
// seed 5 at x 60 gives red 300 & 255 = 44. This varied pattern keeps copies from being trivially
// uniform.
tk::Picture patterned(int w, int h, unsigned seed) {
    tk::Picture img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, rgb(int(x * seed) & 255, y & 255, 128));
    return img;
}

// A sheet with a figure left and its mask right, cells of cellW x cellH.
tk::Picture sheet(int cellW, int cellH, int rows) {
    // The sheet starts white. In each row, columns 2 to cellW-3 of the left half get the figure's
    // colours, and the same columns of the right half turn black. That leaves a two-pixel white
    // border at each side of both halves.
    tk::Picture img(cellW * 2, cellH * rows, rgb(255, 255, 255));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 2; x < cellW - 2; ++x) {
            img.setPixel(x, y, rgb(200, x & 255, y & 255));
            img.setPixel(cellW + x, y, rgb(0, 0, 0));
        }
    return img;
}

// The three field surfaces are all built from one patterned picture. surfaces() hands the runner
// sheets over by address, so a Pictures must outlive any Game given them.
struct Pictures {
    tk::Picture field = patterned(kFieldWidth, kFieldHeight, 5);
    tk::Surface bg{field}, src{field}, main{field};
    tk::Surface apple{sheet(kAppleWidth, kAppleHeight, 1)};
    tk::Surface run0{sheet(kRunnerCellWidth, kRunnerCellHeight, 4)};
    tk::Surface run1{sheet(kRunnerCellWidth, kRunnerCellHeight, 4)};
    tk::Surface run2{sheet(kRunnerCellWidth, kRunnerCellHeight, 4)};
    FrameSurfaces surfaces() { return {bg, src, main, apple, {&run0, &run1, &run2}}; }
};

// Apples sit at the same spots BM_RasterCopies draws them, so both benchmarks build comparable
// frames.
void BM_Tick(benchmark::State& st) {
    Pictures pics;
    SilentWindow window;
    SilentSound sound;
    Game game(window, sound, u"\\bench", pics.surfaces(), [] {});
    for (int i = 0; i < kAppleCount; ++i)
        game.state().Apples[i] = {kFirstColumnX + kColumnSpacing * i, 20 + 6 * i, 0};
    // Called once before timing, so its cost stays outside the measured ticks.
    game.Label3_Click();
    for (auto _ : st) {
        game.Timer1_Timer();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Tick);

// Builds the same frame the naive way, with every copy done in full. It copies the background into
// src, and puts each apple in with its mask (right half, Erase) then its figure (left half,
// Invert). One runner cell from row 121 follows, and finally all of src goes into main.
void BM_RasterCopies(benchmark::State& st) {
    Pictures pics;
    for (auto _ : st) {
        tk::bitBlt(pics.src, 0, 0, kFieldWidth, kFieldHeight, pics.bg, 0, 0, tk::RasterOp::Copy);
        for (int i = 0; i < kAppleCount; ++i) {
            const int x = kFirstColumnX + kColumnSpacing * i, y = 20 + 6 * i;
            tk::bitBlt(pics.src, x, y, kAppleWidth, kAppleHeight, pics.apple, kAppleWidth, 0,
                       tk::RasterOp::Erase);
            tk::bitBlt(pics.src, x, y, kAppleWidth, kAppleHeight, pics.apple, 0, 0,
                       tk::RasterOp::Invert);
        }
        tk::bitBlt(pics.src, 300, 426, kRunnerCellWidth, kRunnerCellHeight, pics.run0,
                   kRunnerCellWidth, 121, tk::RasterOp::Erase);
        tk::bitBlt(pics.src, 300, 426, kRunnerCellWidth, kRunnerCellHeight, pics.run0, 0, 121,
                   tk::RasterOp::Invert);
        tk::bitBlt(pics.main, 0, 0, kFieldWidth, kFieldHeight, pics.src, 0, 0, tk::RasterOp::Copy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterCopies);

// The floor: a frame of 4 bytes a pixel copied background to buffer, then buffer to shown.
void BM_TwoMemcpy(benchmark::State& st) {
    const std::size_t bytes = std::size_t(kFieldWidth) * kFieldHeight * 4;
    std::vector<unsigned char> bg(bytes, 1), buffer(bytes), shown(bytes);
    for (auto _ : st) {
        std::memcpy(buffer.data(), bg.data(), bytes);
        std::memcpy(shown.data(), buffer.data(), bytes);
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TwoMemcpy);

// Each goal is a benchmark's time divided by BM_TwoMemcpy's time.
constexpr double kTickGoal = 0.40;
constexpr double kCopiesGoal = 1.15;

// Keeps each benchmark's time (the median when repeated) to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Aggregates other than the median are skipped, and every other run is stored under its
    // function name. A later run with the same name replaces an earlier one in the map. The runs
    // are then passed on, so the console output is unchanged.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints nothing without the baseline, and skips any goal whose benchmark did not run, for
    // example under a filter. For example, 200 µs against 600 µs gives 0.333, which meets the 0.40
    // tick goal.
    void printRatios() const {
        auto base = times_.find("BM_TwoMemcpy");
        if (base == times_.end()) return;
        struct Goal {
            const char* name;
            double ratio;
        };
        for (const Goal goal : {Goal{"BM_Tick", kTickGoal}, Goal{"BM_RasterCopies", kCopiesGoal}}) {
            auto it = times_.find(goal.name);
            if (it == times_.end()) continue;
            // CPU time as well: on a busy machine the wall time mostly measures the others.
            std::printf("%s / BM_TwoMemcpy = %.3f wall, %.3f CPU (goal at most %.2f)\n", goal.name,
                        it->second.first / base->second.first,
                        it->second.second / base->second.second, goal.ratio);
        }
    }

  private:
    std::map<std::string, std::pair<double, double>> times_;  // wall, CPU
};

}  // namespace

// Unknown arguments end the run with 1. The ratios come after all benchmarks, since the reporter
// needs every time first.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
