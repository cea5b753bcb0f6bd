/*
 * Renders vector figures into sprite sheets with exact pixels, and builds the hand pointer and the
 * icon face. renderFitted renders a drawing callback repeatedly through designBounds, render and
 * alphaExtent, adjusting the transform until the thresholded silhouette matches a wanted Extent.
 * splitCell then turns that render into an opaque sprite and a black-and-white mask. The sheet
 * builders paste each pair side by side, one row per frame, and the left-facing runner sheet is
 * the right-facing one passed through mirrorCells. Fitting and splitting use the same
 * kAlphaThreshold, so the extent measured while fitting is the extent of the mask that comes out.
 */
#include "assets/gen/sheets.h"

#include "assets/gen/paint.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace assets::gen {

namespace {

// Coverage at or above half counts as figure.
constexpr int kAlphaThreshold = 128;

// The box starts inverted (left = width, right = -1), so an image with no covered pixel comes back
// with right < 0, which designBounds tests for.
Extent alphaExtent(const QImage& img) {
    Extent e{img.width(), img.height(), -1, -1};
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(row[x]) >= kAlphaThreshold) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
    }
    return e;
}

// Gives a fresh transparent premultiplied canvas with antialiasing, so the callback draws in its
// own design units while the output is in pixels.
QImage render(const std::function<void(QPainter&)>& draw, QSize size, const QTransform& t) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    draw(p);
    p.end();
    return img;
}

// Bounds of the figure in its own units, measured on a fine raster.
QRectF designBounds(const std::function<void(QPainter&)>& draw) {
    // Uses 8 pixels per design unit with the design origin at pixel (200, 200), so the 1400 x 1600
    // raster covers design x from -25 to 150 and y from -25 to 175. A pixel extent with left 240
    // maps back to (240 - 200) / 8 = 5 units.
    constexpr double kScale = 8;
    constexpr double kOrigin = 200;
    QTransform t;
    t.translate(kOrigin, kOrigin);
    t.scale(kScale, kScale);
    const Extent e = alphaExtent(render(draw, QSize(1400, 1600), t));
    if (e.right < 0) throw std::runtime_error("figure draws nothing");
    return QRectF((e.left - kOrigin) / kScale, (e.top - kOrigin) / kScale,
                  (e.right + 1 - e.left) / kScale, (e.bottom + 1 - e.top) / kScale);
}

// Converting to straight alpha first lets edge pixels keep their full colour instead of colour
// scaled down by coverage. Each output pixel is then wholly figure or wholly background.
Cell splitCell(const QImage& drawn) {
    const QImage straight = drawn.convertToFormat(QImage::Format_ARGB32);
    Cell cell{QImage(drawn.size(), QImage::Format_RGB32),
              QImage(drawn.size(), QImage::Format_RGB32)};
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* sprite = reinterpret_cast<QRgb*>(cell.sprite.scanLine(y));
        auto* mask = reinterpret_cast<QRgb*>(cell.mask.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const bool inside = qAlpha(src[x]) >= kAlphaThreshold;
            // The edge keeps the figure's own colour rather than a blend with white,
            // so no pale fringe shows over the field.
            sprite[x] = inside ? qRgb(qRed(src[x]), qGreen(src[x]), qBlue(src[x])) : 0xffffffffu;
            mask[x] = inside ? 0xff000000u : 0xffffffffu;
        }
    }
    return cell;
}

void paste(QImage& sheet, const QImage& part, int x, int y) {
    QPainter p(&sheet);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, part);
}

// State 2 faces the front with a separate pose per frame, and any other state draws the side view.
// The pose is captured by value, so the returned callback outlives this call.
std::function<void(QPainter&)> runnerFigure(int state, int frame) {
    if (state == 2) {
        static constexpr FrontPose kPoses[kRunnerFrames] = {
            {42, 12, 6, Expression::WideSmile},
            {118, 18, 9, Expression::Laugh},
            {38, 16, 5, Expression::Laugh},
            {36, 8, 17, Expression::Smile},
        };
        const FrontPose pose = kPoses[frame];
        return [pose](QPainter& p) { drawChildFront(p, pose); };
    }
    // Upright stride for frames 0 and 2; frames 1 and 3 kick one foot up behind.
    SidePose pose;
    if (frame % 2 == 0) {
        pose = {.nearThigh = 20,
                .nearShin = 4,
                .farThigh = -16,
                .farShin = -38,
                .nearUpperArm = -28,
                .nearForearm = 35,
                .farUpperArm = 30,
                .farForearm = 95,
                .lean = 5,
                .bob = 0};
    } else {
        // Frame 1 puts the near leg forward and the far foot kicked up, with the arms swinging the
        // opposite way. Frame 3 swaps the two sides, so one pair of angle sets gives both strides.
        const bool nearLeads = frame == 1;
        const double lead[2] = {62, 8}, kick[2] = {-34, -108};
        const double fore[2] = {48, 128}, back[2] = {-58, 8};
        pose.nearThigh = nearLeads ? lead[0] : kick[0];
        pose.nearShin = nearLeads ? lead[1] : kick[1];
        pose.farThigh = nearLeads ? kick[0] : lead[0];
        pose.farShin = nearLeads ? kick[1] : lead[1];
        pose.nearUpperArm = nearLeads ? back[0] : fore[0];
        pose.nearForearm = nearLeads ? back[1] : fore[1];
        pose.farUpperArm = nearLeads ? fore[0] : back[0];
        pose.farForearm = nearLeads ? fore[1] : back[1];
        pose.lean = 12;
        pose.bob = 2;
    }
    return [pose](QPainter& p) { drawChildSide(p, pose); };
}

}  // namespace

const std::array<std::array<Extent, kRunnerFrames>, 3> kRunnerExtents = {{
    {{{4, 1, 65, 119}, {1, 4, 68, 116}, {4, 1, 65, 119}, {1, 4, 68, 116}}},
    {{{4, 1, 65, 119}, {1, 4, 68, 116}, {4, 1, 65, 119}, {1, 4, 68, 116}}},
    {{{1, 1, 68, 118}, {1, 3, 68, 116}, {1, 1, 68, 118}, {0, 2, 67, 119}}},
}};
const Extent kAppleExtent{0, 0, 67, 70};

// A pixel counts as figure when its RGB bits are all zero, which is black in a splitCell mask.
// Results are relative to the cell's top-left corner, and an empty cell gives right = -1.
Extent maskExtent(const QImage& mask, const QRect& cell) {
    Extent e{cell.width(), cell.height(), -1, -1};
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            if ((mask.pixel(cell.x() + x, cell.y() + y) & 0xffffffu) == 0) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
    }
    return e;
}

// Maps the design bounds onto the box with a translate, scale, translate, then corrects each edge
// on its own by its pixel error times a step. The step halves, down to 0.01, whenever that edge's
// error changes sign, so the search settles instead of oscillating. For example, wanting left 4
// and getting 6 moves edge[0] by -2 * 0.4 = -0.8. Only an exact match on all four edges is
// accepted; after 400 renders the call throws.
Cell renderFitted(const std::function<void(QPainter&)>& draw, QSize cellSize, Extent want) {
    const QRectF bounds = designBounds(draw);
    // Edges of the target box in pixel coordinates, nudged until the
    // thresholded silhouette lands exactly on the wanted rows and columns.
    double edge[4] = {double(want.left), double(want.top), want.right + 1.0, want.bottom + 1.0};
    const int wantEdge[4] = {want.left, want.top, want.right, want.bottom};
    double step[4] = {0.4, 0.4, 0.4, 0.4};
    int lastSign[4] = {0, 0, 0, 0};
    for (int iter = 0; iter < 400; ++iter) {
        QTransform t;
        t.translate(edge[0], edge[1]);
        t.scale((edge[2] - edge[0]) / bounds.width(), (edge[3] - edge[1]) / bounds.height());
        t.translate(-bounds.left(), -bounds.top());
        const QImage drawn = render(draw, cellSize, t);
        const Extent got = alphaExtent(drawn);
        if (got == want) return splitCell(drawn);
        const int gotEdge[4] = {got.left, got.top, got.right, got.bottom};
        for (int k = 0; k < 4; ++k) {
            const int err = wantEdge[k] - gotEdge[k];
            const int sign = (err > 0) - (err < 0);
            if (sign != 0 && lastSign[k] != 0 && sign != lastSign[k]) {
                step[k] = std::max(0.01, step[k] * 0.5);
            }
            if (sign != 0) lastSign[k] = sign;
            edge[k] += err * step[k];
        }
    }
    throw std::runtime_error("figure does not fit its extent");
}

// State 1 is never drawn: it is the state 0 sheet with each 70-pixel cell mirrored, sprite and
// mask alike.
QImage buildRunnerSheet(int state) {
    if (state == 1) return mirrorCells(buildRunnerSheet(0), kRunnerCell.width());
    const int w = kRunnerCell.width(), h = kRunnerCell.height();
    QImage sheet(2 * w, kRunnerFrames * h, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    for (int f = 0; f < kRunnerFrames; ++f) {
        // Frames 0 and 2 are one picture.
        const Cell cell = renderFitted(runnerFigure(state, f % 2 == 0 && state != 2 ? 0 : f),
                                       kRunnerCell, kRunnerExtents[state][f]);
        paste(sheet, cell.sprite, 0, f * h);
        paste(sheet, cell.mask, w, f * h);
    }
    return sheet;
}

QImage buildAppleSheet() {
    // The apple is drawn in a rectangle the size of its cell, but renderFitted rescales it anyway
    // so the mask fills the whole 68 x 71 cell. The two pastes cover the sheet completely, so it
    // needs no fill.
    const Cell cell = renderFitted([](QPainter& p) { drawApple(p, QRectF(0, 0, 68, 71)); },
                                   kAppleCell, kAppleExtent);
    QImage sheet(2 * kAppleCell.width(), kAppleCell.height(), QImage::Format_RGB32);
    paste(sheet, cell.sprite, 0, 0);
    paste(sheet, cell.mask, kAppleCell.width(), 0);
    return sheet;
}

// For each column, cellLeft is the start of its cell and mx the column at the same distance from
// that cell's other side. With cellWidth 70, x = 75 reads from 70 + (69 - 5) = 134. The sheet
// width must be a multiple of cellWidth.
QImage mirrorCells(const QImage& sheet, int cellWidth) {
    QImage out(sheet.size(), QImage::Format_RGB32);
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            const int cellLeft = x / cellWidth * cellWidth;
            const int mx = cellLeft + (cellWidth - 1 - (x - cellLeft));
            out.setPixel(x, y, sheet.pixel(mx, y));
        }
    }
    return out;
}

// The mask marks every filled span, and the bitmap marks the outline and the creases in black.
// Filled pixels that are not in the bitmap show white.
HandPointer buildHandPointer() {
    constexpr int kSize = 32;
    // Filled parts of the hand, as inclusive pixel ranges {x0, y0, x1, y1}.
    struct Span {
        int x0, y0, x1, y1;
    };
    static constexpr Span kParts[] = {
        {5, 0, 7, 0},                        // fingertip: the hot spot (6, 0) is its middle
        {4, 1, 8, 17},                       // index finger
        {9, 11, 12, 11},  {8, 12, 13, 19},   // middle finger, curled
        {13, 12, 16, 12}, {12, 13, 17, 19},  // ring finger
        {17, 13, 19, 13}, {16, 14, 20, 19},  // little finger
        {4, 17, 20, 26},  {5, 27, 19, 27},   // palm
        {1, 15, 3, 15},   {0, 16, 4, 20},   {1, 21, 4, 22},  // thumb
        {6, 27, 18, 31},                                     // cuff
    };
    bool fill[kSize][kSize] = {};
    for (const Span& s : kParts) {
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x) fill[y][x] = true;
        }
    }
    auto filled = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kSize && y < kSize && fill[y][x];
    };
    bool black[kSize][kSize] = {};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // A filled pixel is outline when any of its four direct neighbours is empty or off the
            // grid. Diagonal neighbours are not checked.
            black[y][x] = fill[y][x] && !(filled(x - 1, y) && filled(x + 1, y) &&
                                          filled(x, y - 1) && filled(x, y + 1));
        }
    }
    // Creases between the fingers, the thumb and the cuff.
    static constexpr Span kLines[] = {
        {8, 12, 8, 17}, {12, 13, 12, 16}, {16, 14, 16, 16},
        {4, 17, 4, 19}, {5, 21, 5, 22},   {6, 27, 18, 27},
    };
    for (const Span& s : kLines) {
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x) black[y][x] = true;
        }
    }
    HandPointer hand{QImage(kSize, kSize, QImage::Format_Mono),
                     QImage(kSize, kSize, QImage::Format_Mono)};
    // Both images map index 0 to white and index 1 to black and start at 0, so unset bitmap pixels
    // are white and unset mask pixels are hidden.
    for (QImage* img : {&hand.bitmap, &hand.mask}) {
        img->setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        img->fill(0);
    }
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (fill[y][x]) hand.mask.setPixel(x, y, 1);
            if (black[y][x]) hand.bitmap.setPixel(x, y, 1);
        }
    }
    return hand;
}

// The head's radius is 0.365 of the side and its centre sits at 0.615 of the height. For size 32
// that is radius 11.68 at y 19.68, which leaves 8 pixels above the head. The result is converted
// to straight alpha.
QImage buildFace(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // room for the sprout above and the chin below
    const double r = size * 0.365;
    drawHead(p, QPointF(size / 2.0, size * 0.615), r, Expression::WideSmile, size <= 48);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace assets::gen
