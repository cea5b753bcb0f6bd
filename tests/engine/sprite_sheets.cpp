/*
 * Builds synthetic pictures for engine drawing checks: a patterned field, a one-row apple sheet
 * and four-row runner sheets, plus a model of the frame the engine should draw from them. Each
 * sheet row holds a figure cell on the left and its mask cell on the right, both derived from the
 * same figure function. expectedFrame calls those same functions, so an engine frame drawn from
 * these sheets can be compared pixel by pixel through sameImage. WindowPictures initializes the
 * three field surfaces from one generated field.
 */
#include "sprite_sheets.h"

#include "engine/game_state.h"

namespace enginetest {

namespace {

// Packing goes through tk::Color::pixel, so test colours use the same layout as the toolkit's
// pixels.
constexpr Rgb rgb(int r, int g, int b) { return tk::Color(r, g, b).pixel(); }

constexpr Rgb kWhite = 0xffffffffu;
constexpr Rgb kBlack = 0xff000000u;

// The sheet is two cells wide and one cell tall per row; cells of 70 by 121 over 4 rows give 140
// by 484.
tk::Picture makeSheet(int cellW, int cellH, int rows, auto figure) {
    tk::Picture sheet(cellW * 2, cellH * rows);
    for (int f = 0; f < rows; ++f)
        for (int cy = 0; cy < cellH; ++cy)
            for (int cx = 0; cx < cellW; ++cx) {
                std::optional<Rgb> p = figure(f, cx, cy);
                // Left cell: the figure colour inside the figure, white outside.
                sheet.setPixel(cx, f * cellH + cy, p ? *p : kWhite);
                // Right cell: the mask, black exactly where the figure returns a colour, so
                // wherever the mask is white the figure is white too.
                sheet.setPixel(cellW + cx, f * cellH + cy, p ? kBlack : kWhite);
            }
    return sheet;
}

}  // namespace

std::optional<Rgb> appleFigure(int cx, int cy) {
    if (cx < 3 || cx > 64 || cy < 2 || cy > 68) return std::nullopt;
    // The mask stays black at these white pixels, so a frame comes out right only if transparency
    // is taken from the mask and not from the colour.
    if ((cx + cy) % 17 == 0) return kWhite;  // a highlight: white inside the figure
    // Masking with 255 keeps each channel in range; at (10, 20) this gives (200, 30, 60).
    return rgb(200, (cx * 3) & 255, (cy * 3) & 255);
}

std::optional<Rgb> runnerFigure(int sheet, int frame, int cx, int cy) {
    // Figure extents differ by frame, as in the artwork.
    const int left = frame % 2 ? 1 : 4, right = frame % 2 ? 68 : 65;
    const int top = frame % 2 ? 4 : 1, bottom = frame % 2 ? 116 : 119;
    if (cx < left || cx > right || cy < top || cy > bottom) return std::nullopt;
    if ((cx * 7 + cy) % 23 == 0) return kWhite;
    // Red follows the sheet and green the frame, so a wrong sheet or frame shows as a colour
    // difference: sheet 2, frame 3 gives red 160 and green 180.
    return rgb(40 + 60 * sheet, 30 + 50 * frame, (cx * 2 + cy) & 255);
}

tk::Picture makeField() {
    tk::Picture field(engine::kFieldWidth, engine::kFieldHeight);
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            field.setPixel(x, y, rgb((x * 5) & 255, (y * 3) & 255, (x + 2 * y) & 255));
    return field;
}

tk::Picture makeAppleSheet() {
    return makeSheet(engine::kAppleWidth, engine::kAppleHeight, 1,
                     [](int, int cx, int cy) { return appleFigure(cx, cy); });
}

tk::Picture makeRunnerSheet(int s) {
    return makeSheet(engine::kRunnerCellWidth, engine::kRunnerCellHeight, 4,
                     [s](int f, int cx, int cy) { return runnerFigure(s, f, cx, cy); });
}

tk::Picture expectedFrame(const tk::Picture& field, const std::vector<Sprite>& sprites) {
    // Sprites are laid over a copy of the field in vector order, so a later sprite covers an
    // earlier one where their figures overlap.
    tk::Picture out = field;
    for (const Sprite& sp : sprites) {
        const int w = sp.apple ? engine::kAppleWidth : engine::kRunnerCellWidth;
        const int h = sp.apple ? engine::kAppleHeight : engine::kRunnerCellHeight;
        for (int cy = 0; cy < h; ++cy)
            for (int cx = 0; cx < w; ++cx) {
                const int x = sp.x + cx, y = sp.y + cy;
                // Pixels falling outside the picture are skipped, so sprites may sit partly off
                // the field.
                if (x < 0 || y < 0 || x >= out.width() || y >= out.height()) continue;
                auto p = sp.apple ? appleFigure(cx, cy) : runnerFigure(sp.sheet, sp.frame, cx, cy);
                // Only figure pixels are written; outside the figure the field shows through.
                if (p) out.setPixel(x, y, *p);
            }
    }
    return out;
}

::testing::AssertionResult sameImage(const tk::Picture& actual, const tk::Picture& expected) {
    // Sizes are checked first so the pixel loop stays inside both pictures.
    if (!(actual.size() == expected.size())) return ::testing::AssertionFailure() << "size differs";
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            // Setting the alpha byte on both sides compares only the RGB part.
            const Rgb a = actual.pixel(x, y) | 0xff000000u;
            const Rgb e = expected.pixel(x, y) | 0xff000000u;
            // The first difference in row order is reported with its coordinates and both values
            // in hex.
            if (a != e)
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): got " << std::hex << a
                       << ", expected " << e;
        }
    return ::testing::AssertionSuccess();
}

// bg, src and main are built from field, which works because field is declared before them and so
// is initialized first.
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
