// An answer panel's word drawn by the toolkit's own text rasterizer, at 24 pt
// on a form drawn at 1x and at 2x, with the glyphs already cached: the cost
// every repaint of a label pays.

#include <benchmark/benchmark.h>

#include "toolkit/typeface.h"

namespace {

constexpr double kPoints = 24;
constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr char16_t kWord[] = u"사과나무";

void drawAnswerWord(benchmark::State& state) {
    const double scale = double(state.range(0));
    tk::FontLibrary library;
    if (library.addFile(SKYJUMP_BENCH_FONT).empty()) {
        state.SkipWithError("no font " SKYJUMP_BENCH_FONT);
        return;
    }
    const tk::TextStyle style =
        library.style({u"NanumGothic"}, kPoints * kPixelsPerPoint * scale, true);
    const int width = int(160 * scale), height = int(48 * scale);
    tk::Picture picture(width, height, 0xffffffffu);
    const tk::Rect box(0, 0, width, height);
    tk::drawText(picture, box, box, kWord, style, tk::Color(0, 0, 0), tk::TextAlign::Centre);
    for (auto _ : state) {
        tk::drawText(picture, box, box, kWord, style, tk::Color(0, 0, 0), tk::TextAlign::Centre);
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(drawAnswerWord)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
