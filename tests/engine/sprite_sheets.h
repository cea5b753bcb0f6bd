#pragma once
// Small synthetic pictures of the real sizes that keep the sheet rules (mask
// black inside the figure, white outside; figure white wherever the mask is
// white; some white pixels inside the figure), and a plain model of what a
// frame must look like.

#include <gtest/gtest.h>
#include <QImage>

#include <optional>
#include <vector>

#include "toolkit/surface.h"

namespace enginetest {

// Figure pixel of a cell, or nothing outside the figure.
std::optional<QRgb> appleFigure(int cx, int cy);
std::optional<QRgb> runnerFigure(int sheet, int frame, int cx, int cy);

QImage makeField();             // 681 x 566, a busy non-white background
QImage makeAppleSheet();        // 136 x 71
QImage makeRunnerSheet(int s);  // 140 x 484

struct Sprite {
    int x, y;
    bool apple;  // otherwise the runner
    int sheet = 0, frame = 0;
};

// The background with each sprite's figure pixels laid over it in order.
QImage expectedFrame(const QImage& field, const std::vector<Sprite>& sprites);

::testing::AssertionResult sameImage(const QImage& actual, const QImage& expected);

// The seven pictures of the main window, the three field pictures sharing
// one image to start with, as the window creates them.
struct WindowPictures {
    WindowPictures();
    QImage field;
    tk::Surface bg, src, main, apple;
    tk::Surface run0, run1, run2;
};

}  // namespace enginetest
