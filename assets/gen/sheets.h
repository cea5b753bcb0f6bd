#pragma once
// Sprite sheets (the runner and the apple), the hand pointer and the icon
// face. Sheets keep exact pixels: the mask is pure black inside the figure
// and pure white outside, and the sprite is pure white wherever the mask is.

#include <QImage>
#include <QPainter>
#include <QSize>
#include <array>
#include <functional>

namespace assets::gen {

// First and last column and row of a figure inside its cell (inclusive).
struct Extent {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool operator==(const Extent&) const = default;
};

struct Cell {
    QImage sprite;  // RGB32, white outside the figure
    QImage mask;    // RGB32, black inside, white outside
};

// Draws the figure so that its mask covers exactly `want`, by adjusting the
// transform until the thresholded silhouette hits every edge.
Cell renderFitted(const std::function<void(QPainter&)>& draw, QSize cellSize, Extent want);

// Extent of the black pixels of a mask inside the rectangle.
Extent maskExtent(const QImage& mask, const QRect& cell);

inline constexpr QSize kRunnerCell{70, 121};
inline constexpr QSize kAppleCell{68, 71};
inline constexpr int kRunnerFrames = 4;

// The figure extents each sheet must reach, by state (0 right, 1 left, 2 front).
extern const std::array<std::array<Extent, kRunnerFrames>, 3> kRunnerExtents;
extern const Extent kAppleExtent;

QImage buildRunnerSheet(int state);  // 140 x 484, RGB32
QImage buildAppleSheet();            // 136 x 71, RGB32 (before palette reduction)

// Each cell of a two-column sheet mirrored left-right within itself.
QImage mirrorCells(const QImage& sheet, int cellWidth);

struct HandPointer {
    QImage bitmap;  // Format_Mono: 1 = black
    QImage mask;    // Format_Mono: 1 = shown
};
HandPointer buildHandPointer();

// The mascot's face with a transparent surround (ARGB32).
QImage buildFace(int size);

}  // namespace assets::gen
