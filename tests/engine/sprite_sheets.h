#pragma once
// Small synthetic pictures of the real sizes that keep the sheet rules (mask
// black inside the figure, white outside; figure white wherever the mask is
// white; some white pixels inside the figure), and a plain model of what a
// frame must look like.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/surface.h"
#include "toolkit/types.h"

namespace enginetest {

using Rgb = std::uint32_t;  // 0xffRRGGBB

// Figure pixel of a cell, or nothing outside the figure.
std::optional<Rgb> appleFigure(int cx, int cy);
std::optional<Rgb> runnerFigure(int sheet, int frame, int cx, int cy);

tk::Picture makeField();             // 681 x 566, a busy non-white background
tk::Picture makeAppleSheet();        // 136 x 71
tk::Picture makeRunnerSheet(int s);  // 140 x 484

struct Sprite {
    int x, y;
    bool apple;  // otherwise the runner
    int sheet = 0, frame = 0;
};

// The background with each sprite's figure pixels laid over it in order.
tk::Picture expectedFrame(const tk::Picture& field, const std::vector<Sprite>& sprites);

::testing::AssertionResult sameImage(const tk::Picture& actual, const tk::Picture& expected);

// The seven pictures of the main window, the three field pictures made from
// one picture, as the window creates them.
struct WindowPictures {
    WindowPictures();
    tk::Picture field;
    tk::Surface bg, src, main, apple;
    tk::Surface run0, run1, run2;
};

}  // namespace enginetest
