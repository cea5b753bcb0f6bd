/*
 * Renders each of the game's pictures (main background, play field, answer, score and hint panels,
 * title) as a fixed-size white RGB32 image, built from the shared drawing kit and the placement
 * constants in layout. Each public draw function creates a canvas, opens a painter on it, switches
 * on smoothing and paints layers back to front, so later calls cover earlier ones. Helpers in the
 * unnamed namespace hold the reusable parts: wallpapers, garlands, buttons, badges, foliage, grass
 * and balloons. All scatter comes from seeded Rng instances, so every run gives identical pixels.
 * The overlay functions trace the layout rectangles over a finished picture in red or blue, so
 * placement can be checked by eye.
 */
#include "assets/gen/scenes.h"

#include "assets/gen/layout.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace assets::gen {

namespace {

constexpr double kPi = std::numbers::pi;

// Round caps and joins give every stroke soft ends and corners, matching the rounded style of the
// kit.
QPen roundPen(QColor colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The fill is needed because a new QImage holds uninitialised pixels. The format has no alpha
// channel, so every translucent shape drawn later blends onto this white.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Must be called after the painter is opened on the image, since render hints belong to that
// painter; the overlay functions skip it so their guide lines stay crisp.
void beginPainting(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The gradient runs from the top edge to the bottom edge of r, so the colour changes only with y.
void fillVertical(QPainter& p, const QRectF& r, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Pale scattered leaves as a wallpaper.
void leafWallpaper(QPainter& p, const QRectF& area, std::uint32_t seed, int alpha, double spacing) {
    // Leaves sit on a square grid, starting half a cell in, and each is nudged up to 30% of the
    // spacing in x and y. For a 1024 x 768 area with spacing 70, columns start at 35, 105, … 1015
    // (15 columns) and rows at 35 … 735 (11 rows). Each leaf takes four numbers from rng in a
    // fixed order, so changing the grid reshuffles every later leaf.
    Rng rng(seed);
    for (double y = area.top() + spacing / 2; y < area.bottom(); y += spacing) {
        for (double x = area.left() + spacing / 2; x < area.right(); x += spacing) {
            const QPointF at(x + rng.range(-spacing * 0.3, spacing * 0.3),
                             y + rng.range(-spacing * 0.3, spacing * 0.3));
            drawLeaf(p, at, rng.range(0, 360), rng.range(14, 22), QColor(120, 190, 90, alpha),
                     QColor(80, 150, 70, alpha));
        }
    }
}

// Rows are 0.87 of the spacing apart, and odd rows start a full spacing in instead of half, so
// stars form a staggered lattice. The ±8 jitter is absolute and does not scale with the spacing.
void starWallpaper(QPainter& p, const QRectF& area, std::uint32_t seed, QColor colour,
                   double spacing) {
    Rng rng(seed);
    int row = 0;
    for (double y = area.top() + spacing / 2; y < area.bottom(); y += spacing * 0.87, ++row) {
        for (double x = area.left() + (row % 2 ? spacing : spacing / 2); x < area.right();
             x += spacing) {
            drawStarOutline(p, QPointF(x + rng.range(-8, 8), y + rng.range(-8, 8)),
                            rng.range(9, 15), rng.range(-20, 20), colour, 2.2);
        }
    }
}

// The child drawn large: the design box (70 x 125 from y = -4) placed at topLeft.
void drawBigChild(QPainter& p, QPointF topLeft, double scale, const FrontPose& pose) {
    // The painter is saved and restored so the translate and scale do not leak into later drawing.
    // The extra 5-unit shift is applied in scaled units, so the sprout top at y = -4 lands about
    // one scale unit below topLeft. The figure is 70 × scale wide, so callers centre it by
    // subtracting 35 × scale from x.
    p.save();
    p.translate(topLeft);
    p.scale(scale, scale);
    p.translate(0, 5);
    drawChildFront(p, pose);
    p.restore();
}

// Field order is armAngle, elbowBend, legAngle, face. Arms at 118 degrees from hanging, plus an
// 18-degree elbow bend, raise them above the horizontal; legs spread 9 degrees.
constexpr FrontPose kCheering{118, 18, 9, Expression::Laugh};

// ---- main background parts ----

void drawGarlandEdge(QPainter& p, QPointF from, QPointF to, Rng& rng) {
    // A zero-length segment is not handled, so callers always pass distinct endpoints. The vine is
    // sampled about every 4 units and waves 4 units to either side of the line with a 60-unit
    // period along it. For the top edge of a 1024-wide border, from x 62 to 962, len is 900 and
    // steps is 225.
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    const double dirDeg = std::atan2(u.y(), u.x()) * 180 / kPi;
    QPainterPath vine;
    const int steps = int(len / 4);
    for (int i = 0; i <= steps; ++i) {
        const double t = len * i / steps;
        const QPointF at = from + u * t + n * (4.0 * std::sin(t / 60.0 * 2 * kPi));
        if (i == 0)
            vine.moveTo(at);
        else
            vine.lineTo(at);
    }
    // Stroking twice, wide and dark and then narrow and gold, gives the vine a dark outline.
    p.strokePath(vine, roundPen(QColor(kGoldDark), 4.5));
    p.strokePath(vine, roundPen(QColor(kGold), 2.5));
    int side = 1;
    // Leaves are placed every 30 units from t = 15 and flip sides each time. They reuse the vine's
    // wave formula so they sit on it, and each is tilted 40 to 60 degrees off the vine direction
    // toward its side. On a 900-unit edge this gives 30 leaves, t = 15 to 885. rng is shared by
    // reference, so the four edges draw different leaves in a fixed order.
    for (double t = 15; t < len - 10; t += 30, side = -side) {
        const QPointF at = from + u * t + n * (4.0 * std::sin(t / 60.0 * 2 * kPi));
        const double angle = dirDeg + side * rng.range(40, 60);
        const QColor leaf = side > 0 ? QColor(kLeaf) : QColor(0xff66bb55);
        drawLeaf(p, at, angle, rng.range(15, 19), leaf, QColor(kLeafDark));
    }
}

// The ornament is laid out for the top-left corner and rotated into place. Local +x and +y point
// into the picture for each of the four rotations that drawBorder uses.
void drawCornerOrnament(QPainter& p, QPointF corner, double rotationDeg) {
    p.save();
    p.translate(corner);
    p.rotate(rotationDeg);
    drawFlourish(p, QPointF(20, 30), 26, 0, false);
    drawFlourish(p, QPointF(30, 20), 26, 90, true);
    drawLeaf(p, QPointF(22, 22), 20, 26, QColor(kLeaf), QColor(kLeafDark));
    drawLeaf(p, QPointF(22, 22), 70, 26, QColor(0xff66bb55), QColor(kLeafDark));
    p.restore();
    // The apple gets its own transform: it moves to the rotated spot (24, 24), then undoes the
    // rotation, so it stays upright in every corner.
    p.save();
    p.translate(corner);
    p.rotate(rotationDeg);
    p.translate(24, 24);
    p.rotate(-rotationDeg);
    drawApple(p, QRectF(-13, -14, 26, 27));
    p.restore();
}

void drawBorder(QPainter& p, QSizeF size) {
    const QRectF all(0, 0, size.width(), size.height());
    // outer green band with a gold rule
    QPainterPath band;
    // Subtracting the rounded rect inset by 11 leaves an 11-unit band with rounded inner corners.
    band.addRect(all);
    QPainterPath inner;
    inner.addRoundedRect(all.adjusted(11, 11, -11, -11), 14, 14);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0xff5cb24a));
    g.setColorAt(1, QColor(0xff3d8c37));
    p.fillPath(band.subtracted(inner), g);
    // The same rect inset by 12 is stroked dark at 3.5 and then light at 1.5, giving a gold rule
    // with dark edges.
    p.setPen(roundPen(QColor(kGoldDark), 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(all.adjusted(12, 12, -12, -12), 13, 13);
    p.setPen(roundPen(QColor(0xfff6d66b), 1.5));
    p.drawRoundedRect(all.adjusted(12, 12, -12, -12), 13, 13);

    // A fixed local seed makes the garlands the same on every run, whatever was drawn before. m is
    // the garland's distance from the edge; c holds its ends clear of the corner ornaments.
    Rng rng(7);
    const double m = 30, c = 62;
    const double w = size.width(), h = size.height();
    // The edges are drawn clockwise (top, right, bottom, left), so the normal that carries the
    // wave, and each leaf's side, keeps the same orientation relative to the frame.
    drawGarlandEdge(p, QPointF(c, m), QPointF(w - c, m), rng);
    drawGarlandEdge(p, QPointF(w - m, c), QPointF(w - m, h - c), rng);
    drawGarlandEdge(p, QPointF(w - c, h - m), QPointF(c, h - m), rng);
    drawGarlandEdge(p, QPointF(m, h - c), QPointF(m, c), rng);
    drawCornerOrnament(p, QPointF(8, 8), 0);
    drawCornerOrnament(p, QPointF(w - 8, 8), 90);
    drawCornerOrnament(p, QPointF(w - 8, h - 8), 180);
    drawCornerOrnament(p, QPointF(8, h - 8), 270);
}

void drawPillButton(QPainter& p, const QRect& spot, const QString& text, QColor light, QColor dark,
                    QColor rim, const Fonts& fonts) {
    // The spot is trimmed 4 on three sides and 5 at the bottom, leaving room for the shadow that
    // is drawn 4 units lower. A radius of half the height makes the ends fully round.
    const QRectF r = QRectF(spot).adjusted(4, 4, -4, -5);
    const double radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 40, 10, 50));
    p.drawRoundedRect(r.translated(0, 4), radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(roundPen(rim, 3));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // gloss on the upper half
    p.setPen(Qt::NoPen);
    // The gloss gradient fades from the top edge to the vertical middle. The gloss shape is inset
    // 12 from each side and 4 from the top and covers 42% of the height.
    QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1, QColor(255, 255, 255, 20));
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(r.left() + 12, r.top() + 4, r.width() - 24, r.height() * 0.42),
                      r.height() * 0.2, r.height() * 0.2);
    drawLettering(
        p, text, r.center() + QPointF(0, 1),
        {makeFont(fonts.round, 34), QBrush(Qt::white), rim, 3.0, Qt::transparent, 0, true});
    drawSparkle(p, QPointF(r.left() + 22, r.top() + 16), 6, QColor(255, 255, 255, 220));
}

void drawJumpTiles(QPainter& p, const QRect& spot, const Fonts& fonts) {
    // These three syllables are painted on one tile each and must stay in step with tilts.
    const QString letters[3] = {QStringLiteral("점"), QStringLiteral("프"), QStringLiteral("해")};
    const double tilts[3] = {-5, 3, -3};
    const double size = 55;
    for (int i = 0; i < 3; ++i) {
        // Tile centres are 70 apart starting 31.5 from the spot's left edge, so the 55-wide tiles
        // span from left + 4 to left + 199, vertically centred in the spot.
        const QPointF c(spot.left() + 31.5 + i * 70, spot.top() + spot.height() / 2.0);
        // Each tile is rotated about its own centre; save and restore on every pass keep the tilts
        // from adding up.
        p.save();
        p.translate(c);
        p.rotate(tilts[i]);
        const QRectF tile(-size / 2, -size / 2, size, size);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 20, 50, 55));
        p.drawRoundedRect(tile.translated(1, 3.5), 11, 11);
        QLinearGradient g(tile.topLeft(), tile.bottomLeft());
        g.setColorAt(0, QColor(0xffffa3c6));
        g.setColorAt(1, QColor(0xffef5f98));
        p.setPen(roundPen(QColor(0xffbf3b73), 2.5));
        p.setBrush(g);
        p.drawRoundedRect(tile, 11, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRoundedRect(QRectF(-size / 2 + 6, -size / 2 + 4, size - 12, size * 0.3), 6, 6);
        drawLettering(p, letters[i], QPointF(0, 1),
                      {makeFont(fonts.round, 36), QBrush(Qt::white), QColor(0xffbf3b73), 3.0,
                       Qt::transparent, 0, false});
        p.restore();
    }
}

void drawWordButton(QPainter& p, const QRect& spot, const QString& text, QColor accent,
                    const Fonts& fonts) {
    // The spot is trimmed 16 left and right and 6 top and bottom, leaving space beside the ribbon
    // for the end scrolls.
    const QRectF r = QRectF(spot).adjusted(16, 6, -16, -6);
    // a pale ribbon with gold scrolls at both ends
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 80, 20, 40));
    p.drawRoundedRect(r.translated(0, 3), 24, 24);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xfffffbe6));
    g.setColorAt(1, QColor(0xfffff0c2));
    p.setPen(roundPen(QColor(0xffe2bd62), 2.5));
    p.setBrush(g);
    p.drawRoundedRect(r, 24, 24);
    p.setPen(roundPen(accent, 1.5));
    p.setBrush(Qt::NoBrush);
    // An inset of 5 with radius 19 (24 − 5) keeps the inner accent line parallel to the outer
    // corners.
    p.drawRoundedRect(r.adjusted(5, 5, -5, -5), 19, 19);
    // The left scroll heads at 180 degrees and is mirrored, so it echoes the right one across the
    // ribbon.
    drawFlourish(p, QPointF(r.left() + 5, r.center().y() + 6), 11, 180, true);
    drawFlourish(p, QPointF(r.right() - 5, r.center().y() + 6), 11, 0, false);
    drawLettering(p, text, r.center() + QPointF(0, 1),
                  {makeFont(fonts.round, 32), QBrush(QColor(kBrown)), QColor(255, 255, 255), 2.5,
                   Qt::transparent, 0, false});
}

void drawStageBadge(QPainter& p, const QRect& box, int number, const Fonts& fonts) {
    const QPointF c = QRectF(box).center();
    const double h = 56;
    // Only the box width matters here. Boxes wider than 80 get a 90 × 56 pill; others get 56 × 56,
    // and with corner radius 28 that is a circle. The badge is centred on the box whatever the box
    // height.
    const double w = box.width() > 80 ? 90 : 56;
    const QRectF r(c.x() - w / 2, c.y() - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 50, 10, 45));
    p.drawRoundedRect(r.translated(0, 3), h / 2, h / 2);
    // The highlight centre sits up and left of the badge centre, so the pale glow falls toward the
    // top-left.
    QRadialGradient g(c + QPointF(-8, -10), w * 0.8);
    g.setColorAt(0, QColor(0xfffffdf0));
    g.setColorAt(1, QColor(0xfffff0b5));
    p.setPen(roundPen(QColor(0xffdba432), 3.5));
    p.setBrush(g);
    p.drawRoundedRect(r, h / 2, h / 2);
    p.setPen(roundPen(QColor(0xff9ccc65), 1.5));
    p.setBrush(Qt::NoBrush);
    // The inner ring shrinks its radius by the same 5 as its inset, so it stays concentric with
    // the rim.
    p.drawRoundedRect(r.adjusted(5, 5, -5, -5), h / 2 - 5, h / 2 - 5);
    drawLettering(p, QString::number(number), c + QPointF(0, 1),
                  {makeFont(fonts.square, 38), QBrush(QColor(0xff1f6b2e)), QColor(kGold), 2.5,
                   QColor(0xff8a5a10), 1.0, false});
}

void drawDivider(QPainter& p, QPointF c) {
    // The two flourishes start 8 units either side of c and head outward, mirrored against each
    // other. The apple's box starts 4 above c, so the apple hangs mostly below the point where the
    // leaves meet.
    drawFlourish(p, c + QPointF(-8, 0), 16, 180, false);
    drawFlourish(p, c + QPointF(8, 0), 16, 0, true);
    drawLeaf(p, c, -120, 14, QColor(kLeaf), QColor(kLeafDark));
    drawLeaf(p, c, -60, 14, QColor(0xff66bb55), QColor(kLeafDark));
    drawApple(p, QRectF(c.x() - 8, c.y() - 4, 16, 17));
}

// ---- field parts ----

void drawRays(QPainter& p, QPointF origin, int count, double from, double to, int alpha,
              double reach) {
    // Each wedge fills the first half of its 1/count share of the arc and leaves the second half
    // empty. For 12 rays over 0 to 360, each slot is 30 degrees: a ray covers 0–15 and a gap
    // 15–30. Angles follow the y-down axes, so they increase clockwise. Each wedge is a triangle
    // with a straight outer edge at distance reach.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double a0 = (from + (to - from) * (i + 0.0) / count) * kPi / 180;
        const double a1 = (from + (to - from) * (i + 0.5) / count) * kPi / 180;
        QPolygonF wedge;
        wedge << origin << origin + QPointF(std::cos(a0), std::sin(a0)) * reach
              << origin + QPointF(std::cos(a1), std::sin(a1)) * reach;
        p.setBrush(QColor(255, 255, 230, alpha));
        p.drawPolygon(wedge);
    }
}

void drawCrownBlob(QPainter& p, QPointF c, double r, QColor base) {
    // The lighting centre is offset up and left, and the gradient reaches 1.2 r, so the darker
    // stop falls mostly outside the blob. The blob is 10% flatter than it is wide.
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.4), r * 1.2);
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(0.7, base);
    g.setColorAt(1, base.darker(118));
    p.setPen(roundPen(QColor(0xff2a6b2c), 2));
    p.setBrush(g);
    p.drawEllipse(c, r, r * 0.9);
}

void drawGrass(QPainter& p, const QRectF& strip, std::uint32_t seed, QColor light, QColor dark) {
    Rng rng(seed);
    QLinearGradient g(strip.topLeft(), strip.bottomLeft());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.fillRect(strip, g);
    p.setPen(Qt::NoPen);
    // Blades start 4 units before the strip and run to 4 units past it, 5 units apart, so
    // neighbours overlap and the ends have no gaps. Each blade is 6 wide at its base, 2 below the
    // strip top, and rises 6 to 13 above it with a lean of up to 4. It draws three numbers
    // (height, lean, shade) in that order.
    for (double x = strip.left() - 4; x < strip.right() + 4; x += 5) {
        const double h = rng.range(6, 13);
        const double lean = rng.range(-4, 4);
        QPainterPath blade;
        blade.moveTo(x - 3, strip.top() + 2);
        blade.quadTo(x + lean * 0.5, strip.top() - h * 0.5, x + lean, strip.top() - h);
        blade.quadTo(x + 1, strip.top() - h * 0.4, x + 3, strip.top() + 2);
        p.setBrush(rng.next() < 0.5 ? light : light.darker(108));
        p.drawPath(blade);
    }
}

void drawFlower(QPainter& p, QPointF c, double r, QColor petals) {
    p.setPen(roundPen(petals.darker(130), 0.8));
    p.setBrush(petals);
    // Five petals are spaced 72 degrees apart, centred 0.6 r out, each of radius 0.45 r. The
    // yellow centre is drawn afterwards so it covers their inner ends, and it keeps the same
    // darker outline pen.
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * kPi / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.6, r * 0.45, r * 0.45);
    }
    p.setBrush(QColor(0xffffd54f));
    p.drawEllipse(c, r * 0.35, r * 0.35);
}

void drawTrunk(QPainter& p, double cx, double bottom, double top, double baseHalf, double topHalf) {
    QPainterPath trunk;
    // The outline flares to 1.5 × baseHalf at the ground and narrows to about topHalf. At the top
    // it splays into branch stubs from −2.6 to +2.8 × topHalf and closes back down the right side.
    // The crown drawn later is expected to cover this top.
    trunk.moveTo(cx - baseHalf * 1.5, bottom);
    trunk.quadTo(cx - baseHalf * 0.9, bottom - 12, cx - baseHalf, bottom - 40);
    trunk.cubicTo(cx - topHalf * 1.3, (bottom + top) / 2, cx - topHalf, top + 60,
                  cx - topHalf * 2.6, top);
    trunk.lineTo(cx - topHalf * 0.3, top + 8);
    trunk.lineTo(cx + topHalf * 0.4, top + 5);
    trunk.lineTo(cx + topHalf * 2.8, top + 4);
    trunk.cubicTo(cx + topHalf, top + 70, cx + topHalf * 1.3, (bottom + top) / 2, cx + baseHalf,
                  bottom - 40);
    trunk.quadTo(cx + baseHalf * 0.9, bottom - 12, cx + baseHalf * 1.5, bottom);
    trunk.closeSubpath();
    // The gradient runs across the base width only, with the light band 45% of the way across, so
    // the trunk reads as lit from the left.
    QLinearGradient g(cx - baseHalf, 0, cx + baseHalf, 0);
    g.setColorAt(0, QColor(0xff6b4226));
    g.setColorAt(0.45, QColor(0xffa2703f));
    g.setColorAt(1, QColor(0xff5e3a21));
    p.setPen(roundPen(QColor(0xff4a2c17), 2.5));
    p.setBrush(g);
    p.drawPath(trunk);
    // bark lines
    p.setPen(roundPen(QColor(0xff5a3820), 2));
    // A fixed seed gives the same bark pattern, scaled by topHalf, on every tree.
    Rng rng(11);
    for (int i = 0; i < 9; ++i) {
        // Lines start at top + 60 and step down in ninths of (bottom − top − 90). For the field's
        // trunk (top 150, bottom 566) the last starts near y 500 and ends near 526.
        const double y = top + 60 + (bottom - top - 90) * i / 9.0;
        const double x = cx + rng.range(-topHalf * 0.8, topHalf * 0.8);
        QPainterPath line;
        line.moveTo(x, y);
        line.quadTo(x + rng.range(-5, 5), y + 12, x + rng.range(-3, 3), y + 26);
        p.drawPath(line);
    }
}

// ---- panel helpers ----

void drawSpeechBalloon(QPainter& p, const QRectF& body, QPointF tip, QPointF tailBase,
                       double tailWidth, QColor rim) {
    // The tail is a curved triangle from two base points 4 above tailBase to tip. Uniting it with
    // the body gives one outline, so the rim has no seam where they meet. The shadow is the same
    // shape offset (3, 6).
    QPainterPath balloon;
    balloon.addRoundedRect(body, 62, 62);
    QPainterPath tail;
    tail.moveTo(tailBase + QPointF(-tailWidth / 2, -4));
    tail.quadTo(tailBase + QPointF(-tailWidth * 0.45, tailWidth * 0.35), tip);
    tail.quadTo(tailBase + QPointF(tailWidth * 0.1, tailWidth * 0.45),
                tailBase + QPointF(tailWidth / 2, -4));
    tail.closeSubpath();
    balloon = balloon.united(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 50, 90, 40));
    p.drawPath(balloon.translated(3, 6));
    p.setPen(roundPen(rim, 5));
    p.setBrush(Qt::white);
    p.drawPath(balloon);
}

void drawSmallCloud(QPainter& p, QPointF c, double w) {
    // a flat base with three puffs on top, the middle one highest
    QPainterPath cloud;
    // Winding fill, followed by simplified, merges the overlapping base and puffs into one
    // silhouette, so the stroke traces only the outer edge. Every size is a fraction of w.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addRoundedRect(QRectF(c.x() - w / 2, c.y() - w * 0.02, w, w * 0.22), w * 0.11, w * 0.11);
    cloud.addEllipse(c + QPointF(-w * 0.24, w * 0.0), w * 0.2, w * 0.17);
    cloud.addEllipse(c + QPointF(w * 0.02, -w * 0.07), w * 0.25, w * 0.23);
    cloud.addEllipse(c + QPointF(w * 0.27, w * 0.03), w * 0.17, w * 0.14);
    cloud = cloud.simplified();
    p.setPen(roundPen(QColor(0xffc9def2), 2.5));
    p.setBrush(Qt::white);
    p.drawPath(cloud);
}

void drawRect(QPainter& p, const QRect& r, QColor colour) {
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    // Insetting by half a pixel puts the 1-pixel pen exactly on the outermost rows and columns
    // inside r. Without it, the unsmoothed line would fall half outside the rectangle.
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace

QImage drawMainBackground(const Fonts& fonts) {
    QImage img = canvas(1024, 768);
    QPainter p(&img);
    beginPainting(p);
    fillVertical(p, QRectF(0, 0, 1024, 768), QColor(0xfffff9e3), QColor(0xffe6f4d2));
    // A leaf wallpaper with alpha 28 and 70-unit spacing; with the fixed seed 3 it is the same on
    // every run.
    leafWallpaper(p, QRectF(0, 0, 1024, 768), 3, 28, 70);

    // the play field sits in a green frame with a gold rule
    const QRectF field(layout::kPlayField);
    // The shadow is offset so it reaches farther right (8) and down (11) than left and up,
    // suggesting light from the top-left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 20, 50));
    p.drawRoundedRect(field.adjusted(-6, -3, 8, 11), 14, 14);
    QLinearGradient frame(field.topLeft(), field.bottomRight());
    frame.setColorAt(0, QColor(0xff7cc55e));
    frame.setColorAt(1, QColor(0xff3f8f3a));
    p.setBrush(frame);
    p.setPen(roundPen(QColor(0xff2f6f2c), 2));
    p.drawRoundedRect(field.adjusted(-7, -7, 7, 7), 12, 12);
    p.setPen(roundPen(QColor(kGold), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(field.adjusted(-3, -3, 3, 3), 6, 6);
    // The field is filled white last, with the exact integer rect, so the frame gradient shows
    // only as the 7-unit rim around it.
    p.fillRect(layout::kPlayField, Qt::white);

    // The border comes after the field frame and before any buttons, so the buttons and title sit
    // above its band.
    drawBorder(p, QSizeF(1024, 768));

    drawLettering(p, QStringLiteral("새싹 점프"), QPointF(851, 60),
                  {makeFont(fonts.round, 24), QBrush(QColor(0xff3b9a3b)), Qt::white, 3.0,
                   QColor(0xff2e6b2e), 1.0, false});
    drawPillButton(p, layout::kStart, QStringLiteral("START"), QColor(0xffffc15a),
                   QColor(0xfff57c1f), QColor(0xffb4520c), fonts);
    drawJumpTiles(p, layout::kJump, fonts);
    drawDivider(p, QPointF(851, 239));
    drawWordButton(p, layout::kShowAnswer, QStringLiteral("정답보기"), QColor(0xff9ccc65), fonts);
    drawDivider(p, QPointF(849, 361));
    drawWordButton(p, layout::kShowScore, QStringLiteral("점수보기"), QColor(0xfff4a261), fonts);
    drawDivider(p, QPointF(847, 487));
    drawPillButton(p, layout::kEnd, QStringLiteral("END"), QColor(0xff8fdc6a), QColor(0xff3f9d35),
                   QColor(0xff246b22), fonts);
    // Badges are numbered from 1 while layout boxes are indexed from 0.
    for (int i = 0; i < 10; ++i) drawStageBadge(p, layout::stageBox(i), i + 1, fonts);
    p.end();
    return img;
}

QImage drawField() {
    // The field picture is 681 × 566, and the frame coordinates further down assume this size.
    QImage img = canvas(681, 566);
    QPainter p(&img);
    beginPainting(p);
    fillVertical(p, QRectF(0, 0, 681, 566), QColor(0xfff4fbdc), QColor(0xffcfeaa4));
    // The origin lies above the top edge and the rays span 5 to 175 degrees, so every ray fans
    // downward across the picture.
    drawRays(p, QPointF(90, -60), 16, 5, 175, 46, 1200);

    // soft hills behind the grass
    QPainterPath far;
    far.moveTo(0, 566);
    far.lineTo(0, 470);
    far.cubicTo(120, 420, 220, 440, 300, 470);
    far.cubicTo(400, 500, 520, 410, 681, 450);
    far.lineTo(681, 566);
    p.fillPath(far, QColor(0xffbfe39a));
    QPainterPath near;
    near.moveTo(0, 566);
    near.lineTo(0, 505);
    near.cubicTo(160, 480, 260, 520, 380, 505);
    near.cubicTo(480, 492, 600, 480, 681, 500);
    near.lineTo(681, 566);
    p.fillPath(near, QColor(0xffa6d77f));
    // Bush pairs start every 95 units from x 20 (seven positions, x < 681), each jittered ±15,
    // with the smaller blob 22 to the right and slightly lower.
    Rng bushes(5);
    for (double x = 20; x < 681; x += 95) {
        const double bx = x + bushes.range(-15, 15);
        drawCrownBlob(p, QPointF(bx, 528), 22, QColor(0xff6fbf4f));
        drawCrownBlob(p, QPointF(bx + 22, 532), 17, QColor(0xff7cc95a));
    }

    // The trunk is drawn before the crown so the crown rows, the back one centred near y 135,
    // cover its branch stubs at y 150.
    drawTrunk(p, 340, 566, 150, 46, 26);

    // dense crown across the top, back layer to front layer
    Rng rng(17);
    for (double x = -30; x < 720; x += 44) {
        drawCrownBlob(p, QPointF(x + rng.range(-8, 8), 135 + rng.range(-10, 14)), rng.range(38, 48),
                      QColor(0xff3e9a40));
    }
    for (double x = -20; x < 720; x += 52) {
        drawCrownBlob(p, QPointF(x + rng.range(-10, 10), 80 + rng.range(-20, 20)),
                      rng.range(50, 62), QColor(0xff4caf50));
    }
    for (double x = 0; x < 700; x += 60) {
        drawCrownBlob(p, QPointF(x + rng.range(-12, 12), 18 + rng.range(-15, 10)),
                      rng.range(48, 60), QColor(0xff5cbc55));
    }
    // leaf texture and a few light patches
    for (int i = 0; i < 150; ++i) {
        const QPointF at(rng.range(0, 681), rng.range(0, 150));
        drawLeaf(p, at, rng.range(0, 360), rng.range(9, 14),
                 rng.next() < 0.5 ? QColor(0xff8fd16a) : QColor(0xff6cc04f), QColor(0xff2e7d32));
    }

    // The grass strip covers the bottom 28 units (538–566); the flowers are scattered on it at y
    // 548 to 560, cycling through the three petal colours.
    drawGrass(p, QRectF(0, 538, 681, 28), 23, QColor(0xff84cc57), QColor(0xff4f9d35));
    Rng flowers(29);
    const QColor petals[3] = {QColor(Qt::white), QColor(0xffffb3c7), QColor(0xffffe27a)};
    for (int i = 0; i < 22; ++i) {
        drawFlower(p, QPointF(flowers.range(14, 667), flowers.range(548, 560)),
                   flowers.range(3, 4.5), petals[i % 3]);
    }

    // thin blue ornamental frame
    p.setBrush(Qt::NoBrush);
    // The frame is drawn last so it lies over the foliage. The outer rule runs from 3 to 678 ×
    // 563, the inner one at 7.5 to 673.5 × 558.5, and the half units keep the 1-pixel line sharp.
    p.setPen(QPen(QColor(0xff2f6fc4), 2));
    p.drawRect(QRectF(3, 3, 675, 560));
    p.setPen(QPen(QColor(0xff8db8f0), 1));
    p.drawRect(QRectF(7.5, 7.5, 666, 551));
    // A diamond sits on each corner of the inner rule.
    const QPointF corners[4] = {{7.5, 7.5}, {673.5, 7.5}, {673.5, 558.5}, {7.5, 558.5}};
    for (QPointF c : corners) {
        QPolygonF diamond;
        diamond << c + QPointF(0, -5) << c + QPointF(5, 0) << c + QPointF(0, 5)
                << c + QPointF(-5, 0);
        p.setPen(QPen(QColor(0xff2f6fc4), 1.2));
        p.setBrush(QColor(0xffcfe2fb));
        p.drawPolygon(diamond);
    }
    // A dot sits at the middle of each side of the outer rule (340.5 is about half of 681, 283 is
    // half of 566).
    for (QPointF c : {QPointF(340.5, 4), QPointF(340.5, 562), QPointF(4, 283), QPointF(677, 283)}) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff2f6fc4));
        p.drawEllipse(c, 3, 3);
    }
    p.end();
    return img;
}

QImage drawAnswerPanel(const Fonts& fonts) {
    QImage img = canvas(1024, 768);
    QPainter p(&img);
    beginPainting(p);
    fillVertical(p, QRectF(0, 0, 1024, 768), QColor(0xfffffbea), QColor(0xfffff1d2));
    starWallpaper(p, QRectF(0, 0, 1024, 768), 41, QColor(245, 200, 110, 90), 78);

    drawLettering(p, QStringLiteral("정답~"), QPointF(512, 47),
                  {makeFont(fonts.round, 60), QBrush(QColor(0xff2e9e3e)), Qt::white, 5.0,
                   QColor(0xff1c6b28), 2.0, true});
    for (QPointF s : {QPointF(400, 30), QPointF(628, 34), QPointF(640, 72), QPointF(388, 70)}) {
        drawSparkle(p, s, 9, QColor(0xffffc83d));
    }

    const QColor rims[8] = {QColor(0xff8bd17c), QColor(0xfff6b26b), QColor(0xfff48fb1),
                            QColor(0xff81c7f5), QColor(0xffb39ddb), QColor(0xfff48fb1),
                            QColor(0xff8bd17c), QColor(0xfff6b26b)};
    for (int i = 0; i < 8; ++i) {
        // Each box is the hint word's layout rect padded 10 horizontally and 9 vertically; rims[i]
        // picks the colour by position. The loop uses the first eight entries of kHintWordAt.
        const QRectF label(layout::kHintWordAt[std::size_t(i)], layout::kHintWordSize);
        drawSoftBox(p, label.adjusted(-10, -9, 10, 9), 18, Qt::white, rims[i], 4);
    }

    // the cheering child between the rows, with a burst of light behind
    p.save();
    QRadialGradient glow(QPointF(512, 300), 170);
    glow.setColorAt(0, QColor(255, 236, 150, 200));
    glow.setColorAt(1, QColor(255, 236, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(512, 300), 170, 150);
    p.restore();
    drawRays(p, QPointF(512, 300), 12, 0, 360, 40, 150);
    // At scale 2.35 the figure is 164.5 wide, so a left edge of 512 − 35 × 2.35 = 429.75 centres
    // it on the glow at x 512.
    drawBigChild(p, QPointF(512 - 35 * 2.35, 172), 2.35, kCheering);
    for (QPointF s : {QPointF(380, 220), QPointF(648, 210), QPointF(360, 330), QPointF(665, 340),
                      QPointF(420, 420), QPointF(604, 430)}) {
        drawSparkle(p, s, 11, QColor(0xffffc83d));
    }
    drawGrass(p, QRectF(0, 742, 1024, 26), 43, QColor(0xff9ad46b), QColor(0xff64ad45));
    p.end();
    return img;
}

QImage drawScorePanel(const Fonts& fonts) {
    QImage img = canvas(1024, 768);
    QPainter p(&img);
    beginPainting(p);
    fillVertical(p, QRectF(0, 0, 1024, 768), QColor(0xffe3f4ff), QColor(0xfffdfbe8));
    starWallpaper(p, QRectF(0, 0, 1024, 768), 53, QColor(150, 190, 235, 60), 90);

    // rainbow arch
    const QColor bands[6] = {QColor(0xffff8a80), QColor(0xffffb74d), QColor(0xfffff176),
                             QColor(0xffaed581), QColor(0xff81d4fa), QColor(0xffb39ddb)};
    // The circles are centred well below the picture, so only their top arcs show; the outer
    // band's top is at 720 − 692 = 28.
    const QPointF archCentre(512, 720);
    for (int i = 0; i < 6; ++i) {
        const double r = 692 - i * 15;
        // The pen is 15.5 wide while the radii step by 15, so neighbouring bands overlap slightly
        // and leave no gaps.
        p.setPen(QPen(bands[i], 15.5, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(archCentre, r, r);
    }
    drawSmallCloud(p, QPointF(70, 200), 150);
    drawSmallCloud(p, QPointF(956, 196), 150);

    drawApple(p, QRectF(300, 160, 62, 64));
    drawApple(p, QRectF(662, 160, 62, 64));
    drawLettering(p, QStringLiteral("점수는~"), QPointF(512, 196),
                  {makeFont(fonts.round, 64), QBrush(QColor(0xff1d3f8f)), Qt::white, 5.0,
                   QColor(0xff9fc3ec), 2.0, true});

    // The body reaches x 1012. The tail base at y 470 lies 10 above the body's bottom at 480, and
    // the tip points down-left toward the child's face.
    drawSpeechBalloon(p, QRectF(312, 290, 700, 190), QPointF(318, 548), QPointF(420, 470), 70,
                      QColor(0xff5b8dd6));

    drawGrass(p, QRectF(0, 740, 1024, 28), 59, QColor(0xff9ad46b), QColor(0xff64ad45));
    // big face of the child, lower left, with the shirt below
    const QPointF face(172, 588);
    QPainterPath shirt;
    // The shirt is drawn before the head so the head covers its top. It runs from y 693 to 953, so
    // the image cuts it off and only its rounded top shows.
    shirt.addRoundedRect(QRectF(face.x() - 150, face.y() + 105, 300, 260), 110, 110);
    p.setPen(roundPen(QColor(kOutline), 4));
    p.setBrush(Qt::white);
    p.drawPath(shirt);
    p.setPen(roundPen(QColor(kShorts), 8));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
    // 200 and spanning 140 traces the lower part of the ellipse; the head drawn next hides
    // whatever of it falls inside the face.
    p.drawArc(QRectF(face.x() - 50, face.y() + 70, 100, 80), 200 * 16, 140 * 16);
    drawHead(p, face, 128, Expression::WideSmile);
    for (QPointF s : {QPointF(340, 520), QPointF(300, 430), QPointF(60, 420)}) {
        drawSparkle(p, s, 12, QColor(0xffffc83d));
    }
    drawApple(p, QRectF(840, 688, 50, 52));
    drawApple(p, QRectF(884, 700, 40, 42));
    drawApple(p, QRectF(600, 700, 40, 42));
    for (QPointF s : {QPointF(760, 600), QPointF(930, 560), QPointF(520, 620)}) {
        drawSparkle(p, s, 10, QColor(0xffffc83d));
    }
    p.end();
    return img;
}

QImage drawHintPanel(const Fonts& fonts) {
    QImage img = canvas(640, 480);
    QPainter p(&img);
    beginPainting(p);
    fillVertical(p, QRectF(0, 0, 640, 480), QColor(0xfff3fbe6), QColor(0xffe2f3cc));
    // A denser wallpaper than the main background: spacing 58 and alpha 55.
    leafWallpaper(p, QRectF(0, 0, 640, 480), 61, 55, 58);
    p.setPen(roundPen(QColor(0xff9ccc65), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 6, 628, 468), 16, 16);

    // The gradient runs from y 25 to 85, bracketing the lettering centred at y 58, so the colour
    // shifts from orange to red down the letters.
    QLinearGradient warm(0, 25, 0, 85);
    warm.setColorAt(0, QColor(0xffff9f1c));
    warm.setColorAt(1, QColor(0xffe63946));
    drawLettering(
        p, QStringLiteral("힌트~"), QPointF(330, 58),
        {makeFont(fonts.round, 62), QBrush(warm), Qt::white, 5.0, QColor(0xffb3261e), 1.5, true});
    drawSparkle(p, QPointF(238, 40), 9, QColor(0xffffc83d));
    drawSparkle(p, QPointF(424, 76), 9, QColor(0xffffc83d));

    const QPainterPath cloud = cloudPath(QRectF(212, 224, 420, 96), 30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 30, 40));
    p.drawPath(cloud.translated(3, 6));
    p.setPen(roundPen(QColor(0xff43a047), 5));
    p.setBrush(Qt::white);
    p.drawPath(cloud);
    // The two circles reuse the cloud's green pen and white brush, so they read as a trail of
    // thought bubbles leading toward the child.
    for (auto [c, r] : {std::pair{QPointF(206, 352), 11.0}, std::pair{QPointF(190, 378), 7.0}}) {
        p.drawEllipse(c, r, r);
    }

    drawBigChild(p, QPointF(12, 150), 2.45, kCheering);
    p.end();
    return img;
}

QImage drawTitle(const Fonts& fonts) {
    QImage img = canvas(640, 480);
    QPainter p(&img);
    beginPainting(p);
    fillVertical(p, QRectF(0, 0, 640, 480), QColor(0xff79c7ff), QColor(0xffe8f8ff));
    // Eighteen rays spread from the sun's centre; at reach 700 they cover the whole 640 × 480
    // picture.
    drawRays(p, QPointF(70, 62), 18, 0, 360, 60, 700);
    // The gradient radius (46) is larger than the drawn disc (40), so the edge reaches about 0.87
    // of the gradient, between the 0.8 and 1 stops, and never shows the darkest stop.
    QRadialGradient sun(QPointF(70, 62), 46);
    sun.setColorAt(0, QColor(0xfffff59d));
    sun.setColorAt(0.8, QColor(0xffffd54f));
    sun.setColorAt(1, QColor(0xfffbc02d));
    p.setPen(roundPen(QColor(0xfff9a825), 2.5));
    p.setBrush(sun);
    p.drawEllipse(QPointF(70, 62), 40, 40);
    drawSmallCloud(p, QPointF(250, 240), 120);
    drawSmallCloud(p, QPointF(80, 250), 90);

    QPainterPath back;
    back.moveTo(0, 480);
    back.lineTo(0, 330);
    back.cubicTo(120, 290, 260, 300, 380, 340);
    back.cubicTo(470, 370, 560, 320, 640, 310);
    back.lineTo(640, 480);
    p.fillPath(back, QColor(0xff9ed86f));
    QPainterPath front;
    front.moveTo(0, 480);
    front.lineTo(0, 400);
    front.cubicTo(150, 360, 330, 380, 460, 410);
    front.cubicTo(540, 428, 600, 420, 640, 410);
    front.lineTo(640, 480);
    p.fillPath(front, QColor(0xff6cc04a));

    // apple tree at the right
    drawTrunk(p, 532, 440, 250, 26, 16);
    Rng rng(71);
    // Fourteen blobs ring an 80 × 62 ellipse around (532, 170). The larger centre blob is drawn
    // after them to fill the middle, then 40 leaves are scattered within about 100 × 75 of the
    // centre.
    for (int i = 0; i < 14; ++i) {
        const double a = i * 2 * kPi / 14;
        drawCrownBlob(p, QPointF(532 + std::cos(a) * 80, 170 + std::sin(a) * 62), rng.range(40, 50),
                      QColor(0xff46a84a));
    }
    drawCrownBlob(p, QPointF(532, 170), 70, QColor(0xff55b553));
    for (int i = 0; i < 40; ++i) {
        const double a = rng.range(0, 2 * kPi), d = rng.range(0, 100);
        drawLeaf(p, QPointF(532 + std::cos(a) * d, 170 + std::sin(a) * d * 0.75), rng.range(0, 360),
                 rng.range(10, 14), QColor(0xff8fd16a), QColor(0xff2e7d32));
    }
    for (QPointF a : {QPointF(470, 130), QPointF(540, 100), QPointF(598, 150), QPointF(500, 200),
                      QPointF(575, 215), QPointF(452, 185)}) {
        drawApple(p, QRectF(a.x() - 15, a.y() - 15, 30, 31));
    }
    drawGrass(p, QRectF(0, 452, 640, 28), 73, QColor(0xff7cc552), QColor(0xff4f9d35));
    drawApple(p, QRectF(300, 420, 34, 35));
    drawApple(p, QRectF(336, 430, 28, 29));

    drawBigChild(p, QPointF(145, 208), 2.0, kCheering);

    // the title, big and friendly, with a sprout on the first syllable
    drawLettering(p, QStringLiteral("새싹 점프"), QPointF(258, 108),
                  {makeFont(fonts.round, 88), QBrush([] {
                       QLinearGradient g(0, 70, 0, 165);
                       g.setColorAt(0, QColor(0xff9be15d));
                       g.setColorAt(1, QColor(0xff2e9e3e));
                       return g;
                   }()),
                   Qt::white, 7.0, QColor(0xff1c6b28), 3.0, true});
    drawLeaf(p, QPointF(98, 54), -140, 28, QColor(kLeafLight), QColor(kLeafDark));
    drawLeaf(p, QPointF(98, 54), -40, 32, QColor(kLeafLight), QColor(kLeafDark));
    // ribbon with the subtitle
    const QRectF ribbon(113, 158, 290, 40);
    p.setPen(roundPen(QColor(0xffc4571a), 2.5));
    p.setBrush(QColor(0xffff9f43));
    // A corner radius of 21, just over half the 40-unit height, gives the ribbon fully rounded
    // ends.
    p.drawRoundedRect(ribbon, 21, 21);
    drawLettering(p, QStringLiteral("재미있는 낱말 맞히기"), ribbon.center(),
                  {makeFont(fonts.round, 24), QBrush(Qt::white), QColor(0xffc4571a), 2.0,
                   Qt::transparent, 0, false});
    for (QPointF s : {QPointF(470, 50), QPointF(30, 150), QPointF(440, 190)}) {
        drawSparkle(p, s, 10, QColor(0xffffe066));
    }
    p.end();
    return img;
}

QImage overlayMainBackground(const QImage& picture) {
    // Converting gives an RGB32 image that can be painted on without touching the caller's
    // picture. No render hints are set, so the guide lines stay one hard pixel wide.
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    // Red marks the clickable button areas and the stage boxes; blue marks the play field.
    for (const QRect& r :
         {layout::kStart, layout::kJump, layout::kShowAnswer, layout::kShowScore, layout::kEnd}) {
        drawRect(p, r, Qt::red);
    }
    for (int i = 0; i < 10; ++i) drawRect(p, layout::stageBox(i), Qt::red);
    drawRect(p, layout::kPlayField, Qt::blue);
    return img;
}

QImage overlayAnswerPanel(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    // Each hint word slot, and the answer label, is traced in red; the answer shape area is traced
    // in blue.
    for (QPoint at : layout::kHintWordAt) drawRect(p, QRect(at, layout::kHintWordSize), Qt::red);
    drawRect(p, layout::kAnswerLabel, Qt::red);
    drawRect(p, layout::kAnswerShape, Qt::blue);
    return img;
}

QImage overlayScorePanel(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    // Only the score label area is traced on the score panel.
    drawRect(p, layout::kScoreLabel, Qt::red);
    return img;
}

QImage overlayHintPanel(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    // Only the hint label area is traced on the hint panel.
    drawRect(p, layout::kHintLabel, Qt::red);
    return img;
}

}  // namespace assets::gen
