// Scaling the game's client onto a full screen of 1920 x 1080 (factor
// 1.40625): the whole client, the play field, and the part of it one
// moving figure changes in a tick, as a window brings its scaled picture up
// to date.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "engine/game_state.h"
#include "toolkit/scaler.h"
#include "toolkit/types.h"

namespace {

constexpr tk::Size kClient{1024, 768};
constexpr tk::Size kFullScreen{1440, 1080};
// Where the play field lies in the client, and the source pixels a runner's
// step changes.
constexpr tk::Rect kField{8, 8, engine::kFieldWidth, engine::kFieldHeight};
constexpr tk::Rect kStep{308, 434, 100, 140};

tk::Picture client() {
    tk::Picture p(kClient.width, kClient.height);
    std::mt19937 gen(1);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) p.setPixel(x, y, gen() | 0xff000000u);
    return p;
}

void scaleRect(benchmark::State& st, const tk::Rect& sourceRect) {
    const tk::Picture src = client();
    const tk::Scaler scaler(kClient, kFullScreen);
    tk::Picture screen(kFullScreen.width, kFullScreen.height);
    const tk::Rect target = scaler.affectedBy(sourceRect);
    for (auto _ : st) {
        scaler.scaleInto(screen, target, src, tk::Point{});
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    st.counters["pixels"] = double(target.width()) * target.height();
}

void BM_ScaleWholeClient(benchmark::State& st) { scaleRect(st, {0, 0, 1024, 768}); }
BENCHMARK(BM_ScaleWholeClient)->Unit(benchmark::kMicrosecond);

void BM_ScalePlayField(benchmark::State& st) { scaleRect(st, kField); }
BENCHMARK(BM_ScalePlayField)->Unit(benchmark::kMicrosecond);

void BM_ScaleChangedRect(benchmark::State& st) { scaleRect(st, kStep); }
BENCHMARK(BM_ScaleChangedRect)->Unit(benchmark::kMicrosecond);

// The weights, worked out once per pair of sizes.
void BM_MakeScaler(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(tk::Scaler(kClient, kFullScreen));
}
BENCHMARK(BM_MakeScaler)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
