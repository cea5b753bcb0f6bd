// The sprite sheets must keep exact pixels: the two-pass masked copy is only
// transparent when the mask is pure black/white and the sprite is pure white
// outside the figure.

#include "assets/pictures.h"
#include "toolkit/surface.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kColour = 0xffffffu;
constexpr std::uint32_t kWhite = 0xffffffu;

struct Extent {
    int left, top, right, bottom;
};

struct SheetCase {
    std::string name;
    std::function<tk::Picture()> load;
    int cellWidth, cellHeight;
    std::vector<Extent> extents;  // one per frame, first to last black mask pixel
};

// Figure extents per frame, as the frame drawing expects them.
std::vector<SheetCase> sheetCases() {
    const std::vector<Extent> running = {
        {4, 1, 65, 119}, {1, 4, 68, 116}, {4, 1, 65, 119}, {1, 4, 68, 116}};
    return {
        {"apple", [] { return assets::appleSheet(); }, 68, 71, {{0, 0, 67, 70}}},
        {"run_right", [] { return assets::runnerSheet(assets::kRunRight); }, 70, 121, running},
        {"run_left", [] { return assets::runnerSheet(assets::kRunLeft); }, 70, 121, running},
        {"run_front",
         [] { return assets::runnerSheet(assets::kRunFront); },
         70,
         121,
         {{1, 1, 68, 118}, {1, 3, 68, 116}, {1, 1, 68, 118}, {0, 2, 67, 119}}},
    };
}

class SheetTest : public ::testing::TestWithParam<SheetCase> {
  protected:
    void SetUp() override { sheet_ = GetParam().load(); }
    int frames() const { return int(GetParam().extents.size()); }
    tk::Rect spriteCell(int f) const {
        return {0, f * GetParam().cellHeight, GetParam().cellWidth, GetParam().cellHeight};
    }
    tk::Rect maskCell(int f) const { return spriteCell(f).translated(GetParam().cellWidth, 0); }
    bool insideFigure(int f, int x, int y) const {
        return (sheet_.pixel(maskCell(f).x() + x, maskCell(f).y() + y) & kColour) == 0;
    }
    tk::Picture sheet_;
};

TEST_P(SheetTest, SheetHasTwoCellsPerFrame) {
    EXPECT_EQ(sheet_.size(),
              (tk::Size{2 * GetParam().cellWidth, frames() * GetParam().cellHeight}));
}

TEST_P(SheetTest, EveryFrameKeepsThePixelRules) {
    for (int f = 0; f < frames(); ++f) {
        int grey = 0, tinted = 0;
        for (int y = 0; y < GetParam().cellHeight; ++y) {
            for (int x = 0; x < GetParam().cellWidth; ++x) {
                const std::uint32_t m =
                    sheet_.pixel(maskCell(f).x() + x, maskCell(f).y() + y) & kColour;
                const std::uint32_t s =
                    sheet_.pixel(spriteCell(f).x() + x, spriteCell(f).y() + y) & kColour;
                if (m != 0 && m != kWhite) ++grey;
                if (m == kWhite && s != kWhite) ++tinted;
            }
        }
        EXPECT_EQ(grey, 0) << "mask pixels neither black nor white in frame " << f;
        EXPECT_EQ(tinted, 0) << "sprite pixels not white outside the mask in frame " << f;
    }
}

TEST_P(SheetTest, FigureExtentsAreExact) {
    for (int f = 0; f < frames(); ++f) {
        Extent got{GetParam().cellWidth, GetParam().cellHeight, -1, -1};
        for (int y = 0; y < GetParam().cellHeight; ++y) {
            for (int x = 0; x < GetParam().cellWidth; ++x) {
                if (!insideFigure(f, x, y)) continue;
                got.left = std::min(got.left, x);
                got.right = std::max(got.right, x);
                got.top = std::min(got.top, y);
                got.bottom = std::max(got.bottom, y);
            }
        }
        const Extent& want = GetParam().extents[std::size_t(f)];
        EXPECT_EQ(got.left, want.left) << "frame " << f;
        EXPECT_EQ(got.top, want.top) << "frame " << f;
        EXPECT_EQ(got.right, want.right) << "frame " << f;
        EXPECT_EQ(got.bottom, want.bottom) << "frame " << f;
    }
}

// The figure is a picture, not a flat silhouette: inside the mask the
// sprite has colour.
TEST_P(SheetTest, FigureIsColoured) {
    for (int f = 0; f < frames(); ++f) {
        int coloured = 0;
        for (int y = 0; y < GetParam().cellHeight; ++y) {
            for (int x = 0; x < GetParam().cellWidth; ++x) {
                const std::uint32_t s = sheet_.pixel(spriteCell(f).x() + x, spriteCell(f).y() + y);
                if (insideFigure(f, x, y) && (s >> 16 & 0xff) != (s >> 8 & 0xff)) ++coloured;
            }
        }
        EXPECT_GT(coloured, 200) << "frame " << f;
    }
}

// Erase with the mask, then invert with the sprite, over the play field, as
// the frame drawing does with the toolkit's own copy: outside the mask
// nothing changes, inside it the sprite's own pixel shows.
void drawMasked(tk::Surface& frame, tk::Point at, const tk::Surface& sheet, const tk::Rect& sprite,
                const tk::Rect& mask) {
    tk::bitBlt(frame, at.x, at.y, mask.width(), mask.height(), sheet, mask.x(), mask.y(),
               tk::RasterOp::Erase);
    tk::bitBlt(frame, at.x, at.y, sprite.width(), sprite.height(), sheet, sprite.x(), sprite.y(),
               tk::RasterOp::Invert);
}

TEST_P(SheetTest, MaskedDrawingOverTheFieldLeavesTheBackground) {
    const tk::Picture field = assets::fieldPicture();
    const tk::Surface sheet(sheet_);
    const int w = GetParam().cellWidth, h = GetParam().cellHeight;
    // Inside, on the ground, and clipped at each edge (a flight ends above the top).
    const tk::Point positions[] = {{50, 20}, {300, 378}, {604, 69}, {-20, -12}, {640, 520}, {0, 0}};
    for (int f = 0; f < frames(); ++f) {
        for (tk::Point at : positions) {
            tk::Surface frame(field);
            drawMasked(frame, at, sheet, spriteCell(f), maskCell(f));
            int wrongOutside = 0, wrongInside = 0;
            for (int y = 0; y < field.height(); ++y) {
                for (int x = 0; x < field.width(); ++x) {
                    const int cx = x - at.x, cy = y - at.y;
                    const bool inCell = cx >= 0 && cy >= 0 && cx < w && cy < h;
                    const std::uint32_t got = frame.picture().pixel(x, y);
                    if (inCell && insideFigure(f, cx, cy)) {
                        if (got != (0xff000000u | sheet_.pixel(cx, f * h + cy))) ++wrongInside;
                    } else if (got != (0xff000000u | field.pixel(x, y))) {
                        ++wrongOutside;
                    }
                }
            }
            EXPECT_EQ(wrongOutside, 0) << "frame " << f << " at " << at.x << "," << at.y;
            EXPECT_EQ(wrongInside, 0) << "frame " << f << " at " << at.x << "," << at.y;
        }
    }
}

// The apple drawn at its first place in the tree: red where its figure is,
// the leaves where the cell's corners lie outside the figure.
TEST(MaskedDrawing, AppleOverTheFieldGivesTheseExactPixels) {
    tk::Surface frame(assets::fieldPicture());
    EXPECT_EQ(frame.picture().pixel(84, 55), 0xff54c35au) << "the leaves before";
    drawMasked(frame, {50, 20}, tk::Surface(assets::appleSheet()), {0, 0, 68, 71}, {68, 0, 68, 71});
    struct Expected {
        int x, y;
        std::uint32_t pixel;
    };
    const Expected expected[] = {
        {84, 55, 0xfff15048u},   // the apple's middle
        {70, 40, 0xffef4d45u},   // its upper left
        {100, 80, 0xffbb2327u},  // its shaded lower right
        {50, 20, 0xff5fc258u},   // the cell's top left corner: the leaves
        {60, 30, 0xff56b050u},   // still outside the figure
        {117, 90, 0xff55c058u},  // the cell's bottom right corner
        {49, 20, 0xff5fc258u},   // left of the cell
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(frame.picture().pixel(e.x, e.y), e.pixel) << e.x << "," << e.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetTest, ::testing::ValuesIn(sheetCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RunnerSheets, LeftSheetMirrorsTheRightSheetCellByCell) {
    const tk::Picture right = assets::runnerSheet(assets::kRunRight);
    const tk::Picture left = assets::runnerSheet(assets::kRunLeft);
    ASSERT_EQ(left.size(), right.size());
    int differ = 0;
    for (int y = 0; y < right.height(); ++y) {
        for (int x = 0; x < right.width(); ++x) {
            const int cell = x / 70 * 70;  // sprite and mask each mirror within their cell
            const int mirrored = cell + 69 - (x - cell);
            if (left.pixel(x, y) != right.pixel(mirrored, y)) ++differ;
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(RunnerSheets, RunningFramesZeroAndTwoAreOnePicture) {
    for (int state : {assets::kRunRight, assets::kRunLeft}) {
        const tk::Picture sheet = assets::runnerSheet(state);
        EXPECT_EQ(sheet.copy({0, 0, 140, 121}), sheet.copy({0, 242, 140, 121}))
            << "state " << state;
        // and the strides are really different pictures
        EXPECT_NE(sheet.copy({0, 121, 140, 121}), sheet.copy({0, 363, 140, 121}))
            << "state " << state;
    }
}

TEST(RunnerSheets, UnknownStateIsRefused) {
    for (int state : {-1, 3}) EXPECT_THROW(assets::runnerSheet(state), std::out_of_range);
}

}  // namespace
