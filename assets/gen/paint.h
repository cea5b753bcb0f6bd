#pragma once
// Drawing kit shared by every picture of the game: one palette, the mascot
// child, the apple, leaves, flourishes and lettering, so that all pictures
// keep one look.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>

namespace assets::gen {

// Font families registered from the Nanum files at start-up.
struct Fonts {
    QString round;   // rounded bold: headings and buttons
    QString square;  // square bold: numerals
    QString gothic;  // plain bold: small print
};

QFont makeFont(const QString& family, double pixelSize);

// The palette.
constexpr QRgb kOutline = 0xff3b2a20;
constexpr QRgb kHair = 0xff17171c;
constexpr QRgb kSkin = 0xffffd8b8;
constexpr QRgb kSkinShade = 0xfff0bd98;
constexpr QRgb kCheek = 0xffff9a9a;
constexpr QRgb kShirt = 0xffffffff;
constexpr QRgb kShirtShade = 0xffe4eaf0;
constexpr QRgb kShorts = 0xff17a398;
constexpr QRgb kShortsShade = 0xff0f7f77;
constexpr QRgb kShoe = 0xffe8453c;
constexpr QRgb kLeafLight = 0xff8fd16a;
constexpr QRgb kLeaf = 0xff4caf50;
constexpr QRgb kLeafDark = 0xff2e7d32;
constexpr QRgb kGold = 0xffe8b631;
constexpr QRgb kGoldDark = 0xffb7841a;
constexpr QRgb kBrown = 0xff7a4a22;
constexpr QRgb kAppleRed = 0xffe53935;

// A small deterministic generator, so that regenerated pictures are identical.
class Rng {
  public:
    explicit Rng(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    double next();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

  private:
    std::uint32_t state_;
};

enum class Expression { Smile, WideSmile, Laugh };

// Front view. Arm angles in degrees from hanging straight down, outward
// positive; legs likewise from straight down, outward positive.
struct FrontPose {
    double armAngle = 20;
    double elbowBend = 0;  // forearm turns further outward/up by this much
    double legAngle = 4;
    Expression face = Expression::Smile;
};

// Side view facing right. Angles in degrees from straight down, forward
// positive; the shin angle is absolute, not relative to the thigh.
struct SidePose {
    double nearThigh = 0, nearShin = 0, farThigh = 0, farShin = 0;
    double nearUpperArm = 0, nearForearm = 0, farUpperArm = 0, farForearm = 0;
    double lean = 6;  // forward tilt of the body in degrees
    double bob = 0;   // body lowered by this much
};

// The mascot, drawn in a design box of about 70 x 121 units with the top of
// the sprout near y = -4; callers transform the painter to place it.
void drawChildFront(QPainter& p, const FrontPose& pose);
void drawChildSide(QPainter& p, const SidePose& pose);
// The head alone, centre c, radius r (the icon and the score panel's big face).
void drawHead(QPainter& p, QPointF c, double r, Expression face, bool simple = false);

// A red apple with stem and leaf filling box (stem and leaf reach its top).
void drawApple(QPainter& p, const QRectF& box);

void drawLeaf(QPainter& p, QPointF base, double angleDeg, double length, QColor fill, QColor edge);
// A gold curl: a spiral scroll starting at pos heading along angleDeg.
void drawFlourish(QPainter& p, QPointF pos, double size, double angleDeg, bool mirrored);
void drawStarOutline(QPainter& p, QPointF c, double r, double rotationDeg, QColor colour,
                     double width);
void drawSparkle(QPainter& p, QPointF c, double r, QColor colour);

// Text centred on a point, with an outline and a soft shadow.
struct Lettering {
    QFont font;
    QBrush fill;
    QColor outline;
    double outlineWidth = 0;
    QColor outerOutline = Qt::transparent;
    double outerWidth = 0;
    bool shadow = true;
};
QPainterPath centredTextPath(const QString& text, const QFont& font, QPointF centre);
void drawLettering(QPainter& p, const QString& text, QPointF centre, const Lettering& style);

// A white box with soft corners, a coloured rim and a drop shadow.
void drawSoftBox(QPainter& p, const QRectF& box, double radius, QColor fill, QColor rim,
                 double rimWidth);

QPainterPath cloudPath(const QRectF& core, double bump);

}  // namespace assets::gen
