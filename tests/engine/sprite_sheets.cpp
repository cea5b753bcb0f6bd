#include "sprite_sheets.h"

#include "engine/game_state.h"

namespace enginetest {

namespace {

constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kBlack = 0xff000000u;

QImage makeSheet(int cellW, int cellH, int rows, auto figure) {
    QImage sheet(cellW * 2, cellH * rows, QImage::Format_RGB32);
    for (int f = 0; f < rows; ++f)
        for (int cy = 0; cy < cellH; ++cy)
            for (int cx = 0; cx < cellW; ++cx) {
                std::optional<QRgb> p = figure(f, cx, cy);
                sheet.setPixel(cx, f * cellH + cy, p ? *p : kWhite);
                sheet.setPixel(cellW + cx, f * cellH + cy, p ? kBlack : kWhite);
            }
    return sheet;
}

}  // namespace

std::optional<QRgb> appleFigure(int cx, int cy) {
    if (cx < 3 || cx > 64 || cy < 2 || cy > 68) return std::nullopt;
    if ((cx + cy) % 17 == 0) return kWhite;  // a highlight: white inside the figure
    return qRgb(200, (cx * 3) & 255, (cy * 3) & 255);
}

std::optional<QRgb> runnerFigure(int sheet, int frame, int cx, int cy) {
    // Figure extents differ by frame, as in the artwork.
    const int left = frame % 2 ? 1 : 4, right = frame % 2 ? 68 : 65;
    const int top = frame % 2 ? 4 : 1, bottom = frame % 2 ? 116 : 119;
    if (cx < left || cx > right || cy < top || cy > bottom) return std::nullopt;
    if ((cx * 7 + cy) % 23 == 0) return kWhite;
    return qRgb(40 + 60 * sheet, 30 + 50 * frame, (cx * 2 + cy) & 255);
}

QImage makeField() {
    QImage field(engine::kFieldWidth, engine::kFieldHeight, QImage::Format_RGB32);
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            field.setPixel(x, y, qRgb((x * 5) & 255, (y * 3) & 255, (x + 2 * y) & 255));
    return field;
}

QImage makeAppleSheet() {
    return makeSheet(engine::kAppleWidth, engine::kAppleHeight, 1,
                     [](int, int cx, int cy) { return appleFigure(cx, cy); });
}

QImage makeRunnerSheet(int s) {
    return makeSheet(engine::kRunnerCellWidth, engine::kRunnerCellHeight, 4,
                     [s](int f, int cx, int cy) { return runnerFigure(s, f, cx, cy); });
}

QImage expectedFrame(const QImage& field, const std::vector<Sprite>& sprites) {
    QImage out = field.copy();
    for (const Sprite& sp : sprites) {
        const int w = sp.apple ? engine::kAppleWidth : engine::kRunnerCellWidth;
        const int h = sp.apple ? engine::kAppleHeight : engine::kRunnerCellHeight;
        for (int cy = 0; cy < h; ++cy)
            for (int cx = 0; cx < w; ++cx) {
                const int x = sp.x + cx, y = sp.y + cy;
                if (x < 0 || y < 0 || x >= out.width() || y >= out.height()) continue;
                auto p = sp.apple ? appleFigure(cx, cy) : runnerFigure(sp.sheet, sp.frame, cx, cy);
                if (p) out.setPixel(x, y, *p);
            }
    }
    return out;
}

::testing::AssertionResult sameImage(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "size differs";
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y) | 0xff000000u;
            const QRgb e = expected.pixel(x, y) | 0xff000000u;
            if (a != e)
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): got " << std::hex << a
                       << ", expected " << e;
        }
    return ::testing::AssertionSuccess();
}

WindowPictures::WindowPictures()
    : field(makeField()),
      bg(field),
      src(field),
      main(field),
      apple(makeAppleSheet()),
      run0(makeRunnerSheet(0)),
      run1(makeRunnerSheet(1)),
      run2(makeRunnerSheet(2)) {}

}  // namespace enginetest
