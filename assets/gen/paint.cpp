/*
 * Draws the game's pictures with QPainter from a set of shape helpers: the child mascot in front
 * and side views, built from limbs, shoes, hands and heads, plus the apple, leaves, flourishes,
 * stars, sparkles, lettering, shadowed boxes and clouds. Most shapes are built as a QPainterPath
 * and stroked twice, wide in a dark colour and then narrower in the fill colour, which leaves a
 * rim. The order of drawing calls decides what overlaps what, so the mascot functions draw from
 * back to front. Several helpers leave their pen and brush set on the painter, so each step sets
 * its own before drawing. Rng gives the same number sequence on every platform.
 */
#include "assets/gen/paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace assets::gen {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLine = 1.5;  // outline width of the mascot in design units

double rad(double deg) { return deg * kPi / 180.0; }

// Every stroke in this file goes through this pen, so limb ends and polyline corners come out
// round.
QPen roundPen(QColor colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Direction of a limb: angle from straight down, positive towards +x.
QPointF down(double deg) { return {std::sin(rad(deg)), std::cos(rad(deg))}; }

// A limb as a thick polyline with a dark rim; joints stay round.
void drawLimb(QPainter& p, const QPolygonF& line, double width, QColor fill) {
    // The dark stroke is 2 × kLine wider than the fill, leaving a kLine rim on each side: a width
    // of 7.5 gives a 10.5 outline under a 7.5 fill.
    QPainterPath path;
    path.addPolygon(line);
    p.strokePath(path, roundPen(QColor(kOutline), width + 2 * kLine));
    p.strokePath(path, roundPen(fill, width));
}

void drawShoe(QPainter& p, QPointF ankle, QPointF toes, double length) {
    // toes is a direction, not a point: (-0.5, 0.12) points left and slightly down, about 166°.
    const double angle = std::atan2(toes.y(), toes.x()) * 180.0 / kPi;
    p.save();
    p.translate(ankle);
    p.rotate(angle);
    QPainterPath shoe;
    // The shoe runs from -0.3 to 0.7 of its length along the toe direction, so the heel sticks out
    // behind the ankle.
    shoe.addRoundedRect(QRectF(-length * 0.3, -length * 0.28, length, length * 0.62), length * 0.3,
                        length * 0.3);
    p.setPen(roundPen(QColor(kOutline), kLine));
    p.setBrush(QColor(kShoe));
    p.drawPath(shoe);
    // white sole along the underside
    p.setPen(roundPen(Qt::white, length * 0.12));
    p.drawLine(QPointF(-length * 0.15, length * 0.2), QPointF(length * 0.6, length * 0.2));
    p.restore();
}

void drawHand(QPainter& p, QPointF at, double r, QColor skin) {
    p.setPen(roundPen(QColor(kOutline), kLine));
    p.setBrush(skin);
    p.drawEllipse(at, r, r);
}

// The stem is stroked dark and wide, then in the leaf colour at half that width; the two leaves at
// -150° and -25° lean to either side of the top.
void drawSprout(QPainter& p, QPointF root, double r, double lineWidth) {
    const QPointF top = root + QPointF(0.02 * r, -0.38 * r);
    QPainterPath stem;
    stem.moveTo(root);
    stem.quadTo(root + QPointF(-0.08 * r, -0.2 * r), top);
    p.strokePath(stem, roundPen(QColor(kLeafDark), lineWidth * 2.2));
    p.strokePath(stem, roundPen(QColor(kLeaf), lineWidth * 1.1));
    drawLeaf(p, top, -150, 0.42 * r, QColor(kLeafLight), QColor(kLeafDark));
    drawLeaf(p, top, -25, 0.48 * r, QColor(kLeafLight), QColor(kLeafDark));
}

void drawEyes(QPainter& p, QPointF c, double r, Expression face, bool simple, bool side) {
    const double lw = simple ? 0.11 * r : 0.07 * r;
    const double spread = side ? 0.0 : 0.36 * r;
    const QPointF base = side ? c + QPointF(0.45 * r, 0.08 * r) : c + QPointF(0, 0.1 * r);
    // The profile starts at k = 1 and draws a single eye; the front starts at -1 and draws two
    // eyes, at ±0.36r.
    for (int k = side ? 1 : -1; k <= 1; k += 2) {
        const QPointF e = base + QPointF(k * spread, 0);
        if (face == Expression::Laugh) {
            QPainterPath arc;
            arc.moveTo(e + QPointF(-0.14 * r, 0.04 * r));
            arc.quadTo(e + QPointF(0, -0.16 * r), e + QPointF(0.14 * r, 0.04 * r));
            p.strokePath(arc, roundPen(QColor(kHair), lw));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(kHair));
            const double rx = (simple ? 0.13 : 0.1) * r;
            const double ry = (simple ? 0.17 : 0.15) * r;
            // In profile the eye is 0.85 times as wide; the white highlight is added only when
            // simple is false.
            p.drawEllipse(e, side ? rx * 0.85 : rx, ry);
            if (!simple) {
                p.setBrush(Qt::white);
                p.drawEllipse(e + QPointF(0.035 * r, -0.05 * r), 0.04 * r, 0.04 * r);
            }
        }
    }
}

void drawMouth(QPainter& p, QPointF m, double r, Expression face, bool simple) {
    const double lw = simple ? 0.1 * r : 0.06 * r;
    // Smile is only an open stroke; the other expressions fill a closed mouth, larger for Laugh
    // (0.3r × 0.42r) than otherwise (0.25r × 0.34r).
    if (face == Expression::Smile) {
        QPainterPath arc;
        arc.moveTo(m + QPointF(-0.18 * r, 0));
        arc.quadTo(m + QPointF(0, 0.2 * r), m + QPointF(0.18 * r, 0));
        p.strokePath(arc, roundPen(QColor(kOutline), lw));
        return;
    }
    const double w = face == Expression::Laugh ? 0.3 * r : 0.25 * r;
    const double h = face == Expression::Laugh ? 0.42 * r : 0.34 * r;
    QPainterPath mouth;
    mouth.moveTo(m + QPointF(-w, 0));
    // A cubic bowl goes down to depth h, and a shallow quad curve closes the top lip back to the
    // start.
    mouth.cubicTo(m + QPointF(-w * 0.9, h), m + QPointF(w * 0.9, h), m + QPointF(w, 0));
    mouth.quadTo(m + QPointF(0, 0.06 * r), m + QPointF(-w, 0));
    p.setPen(roundPen(QColor(kOutline), lw));
    p.setBrush(QColor(0xff9b2530));
    p.drawPath(mouth);
    if (!simple) {
        p.save();
        // The tongue is clipped to the mouth and overpaints the inner half of the first outline,
        // so the outline is drawn again on top of it.
        p.setClipPath(mouth);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xffff7b86));
        p.drawEllipse(m + QPointF(0, h * 0.8), w * 0.6, h * 0.4);
        p.restore();
        p.setPen(roundPen(QColor(kOutline), lw));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mouth);
    }
}

QPainterPath ellipsePath(QPointF c, double rx, double ry) {
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    return path;
}

void drawHeadSide(QPainter& p, QPointF c, double r, Expression face) {
    // The hair is the head grown by 0.6 minus a face ellipse moved forward and down, so it covers
    // the back and the top of the head.
    const QPainterPath head = ellipsePath(c, r, r * 0.96);
    p.setPen(roundPen(QColor(kOutline), kLine));
    QRadialGradient skin(c + QPointF(0.3 * r, -0.1 * r), 1.3 * r);
    skin.setColorAt(0, QColor(kSkin));
    skin.setColorAt(1, QColor(kSkinShade));
    p.setBrush(skin);
    p.drawPath(head);
    // hair: the head minus the face, which sits forward and low
    const QPainterPath hair =
        ellipsePath(c, r + 0.6, r * 0.96 + 0.6)
            .subtracted(ellipsePath(c + QPointF(0.42 * r, 0.42 * r), 0.9 * r, 0.82 * r));
    p.setBrush(QColor(kHair));
    p.drawPath(hair);
    p.setPen(roundPen(QColor(0xff4a4a58), 0.9));
    p.drawArc(QRectF(c.x() - 0.7 * r, c.y() - 0.8 * r, 0.9 * r, 0.6 * r), 60 * 16, 70 * 16);
    drawSprout(p, c + QPointF(-0.1 * r, -0.95 * r), r, kLine);
    // ear
    p.setPen(roundPen(QColor(kOutline), kLine));
    p.setBrush(QColor(kSkin));
    p.drawEllipse(c + QPointF(-0.3 * r, 0.22 * r), 0.14 * r, 0.18 * r);
    p.setPen(roundPen(QColor(kSkinShade).darker(115), 0.8));
    p.drawArc(QRectF(c.x() - 0.36 * r, c.y() + 0.12 * r, 0.12 * r, 0.2 * r), 90 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 140, 140, 150));
    p.drawEllipse(c + QPointF(0.42 * r, 0.45 * r), 0.16 * r, 0.1 * r);
    drawEyes(p, c, r, face, false, true);
    // The profile mouth is drawn at 62% of the head radius.
    drawMouth(p, c + QPointF(0.62 * r, 0.5 * r), r * 0.62, face, false);
}

}  // namespace

// A zero state stays zero, so every call would return 0.
double Rng::next() {
    // xorshift32: identical on every platform
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Keeping the top 24 bits, which a double holds exactly, and dividing by 2^24 gives a value in
    // [0, 1): the largest is (2^24 - 1) / 2^24.
    return double(state_ >> 8) / double(1u << 24);
}

QFont makeFont(const QString& family, double pixelSize) {
    QFont font(family);
    // The size is rounded to the nearest whole pixel: 17.5 becomes 18, since lround rounds halves
    // away from zero.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void drawHead(QPainter& p, QPointF c, double r, Expression face, bool simple) {
    // Non-simple heads keep at least kLine: r = 23 gives max(1.5, 1.15) = 1.5, r = 64 gives 3.2.
    const double lw = simple ? 0.09 * r : std::max(kLine, 0.05 * r);
    const QPainterPath head = ellipsePath(c, r, r * 0.94);
    // ears behind the head
    p.setPen(roundPen(QColor(kOutline), lw));
    p.setBrush(QColor(kSkin));
    // The ears are drawn before the head so the head covers their inner halves.
    for (int k = -1; k <= 1; k += 2)
        p.drawEllipse(c + QPointF(k * 0.95 * r, 0.15 * r), 0.18 * r, 0.22 * r);
    QRadialGradient skin(c + QPointF(-0.2 * r, -0.1 * r), 1.3 * r);
    skin.setColorAt(0, QColor(kSkin));
    skin.setColorAt(1, QColor(kSkinShade));
    p.setBrush(skin);
    p.drawPath(head);
    // hair cap with a fringe: the head minus the face
    QPainterPath face0 = ellipsePath(c + QPointF(0, 0.36 * r), 0.86 * r, 0.74 * r);
    // The cap is the head grown by 0.4 lw minus a lower face ellipse, which leaves hair across the
    // top and down the sides.
    QPainterPath hair = ellipsePath(c, r + lw * 0.4, r * 0.94 + lw * 0.4).subtracted(face0);
    // a little parted fringe dipping into the forehead
    QPainterPath fringe;
    fringe.moveTo(c + QPointF(-0.5 * r, -0.45 * r));
    fringe.quadTo(c + QPointF(-0.25 * r, -0.05 * r), c + QPointF(0.05 * r, -0.3 * r));
    fringe.quadTo(c + QPointF(0.3 * r, -0.08 * r), c + QPointF(0.6 * r, -0.4 * r));
    fringe.lineTo(c + QPointF(0, -0.7 * r));
    fringe.closeSubpath();
    // The fringe is clipped to the head, so its closing edge up to 0.7r above the centre never
    // sticks out past the outline.
    hair = hair.united(fringe.intersected(head));
    p.setPen(roundPen(QColor(kOutline), lw));
    p.setBrush(QColor(kHair));
    p.drawPath(hair);
    if (!simple) {
        p.setPen(roundPen(QColor(0xff50505e), lw * 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 0.6 * r, c.y() - 0.85 * r, 0.7 * r, 0.5 * r), 70 * 16, 60 * 16);
    }
    drawSprout(p, c + QPointF(0, -0.93 * r), r, lw);
    // cheeks
    p.setPen(Qt::NoPen);
    // Cheeks are more opaque on simple heads: alpha 200 against 150.
    p.setBrush(QColor(255, 140, 140, simple ? 200 : 150));
    for (int k = -1; k <= 1; k += 2) {
        p.drawEllipse(c + QPointF(k * 0.6 * r, 0.42 * r), 0.17 * r, 0.11 * r);
    }
    drawEyes(p, c, r, face, simple, false);
    drawMouth(p, c + QPointF(0, 0.42 * r), r, face, simple);
}

void drawChildFront(QPainter& p, const FrontPose& pose) {
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are symmetric about x = 35, where the head sits. The parts are drawn back to
    // front: legs, socks, shoes, shorts, arms, shirt, head.
    const QPointF hipL(29.5, 90), hipR(40.5, 90);
    const double legLen = 21;
    // The left leg uses the negated angle, so a positive legAngle spreads both legs outward by the
    // same amount.
    const QPointF ankleL = hipL + down(-pose.legAngle) * legLen;
    const QPointF ankleR = hipR + down(pose.legAngle) * legLen;
    drawLimb(p, {hipL, ankleL}, 7.5, QColor(kSkin));
    drawLimb(p, {hipR, ankleR}, 7.5, QColor(kSkin));
    // socks
    for (const auto& [hip, ankle] : {std::pair{hipL, ankleL}, std::pair{hipR, ankleR}}) {
        // d is the unit vector from hip to ankle, so each sock covers the last 3.5 units of its
        // leg.
        const QPointF d = (ankle - hip) / legLen;
        p.strokePath(
            [&] {
                QPainterPath s;
                s.moveTo(ankle - d * 3.5);
                s.lineTo(ankle);
                return s;
            }(),
            roundPen(Qt::white, 7.5));
    }
    // Each shoe is moved one unit outward and down, with its toes pointing outward.
    drawShoe(p, ankleL + QPointF(1, 1), QPointF(-0.5, 0.12), 12);
    drawShoe(p, ankleR + QPointF(-1, 1), QPointF(0.5, 0.12), 12);

    // shorts
    QPainterPath shorts;
    shorts.moveTo(21, 78);
    shorts.lineTo(49, 78);
    // The bottom corners of the shorts move out 0.1 unit per degree of legAngle, so 10° widens
    // each hem by 1.
    shorts.lineTo(50.5 + pose.legAngle * 0.1, 95);
    shorts.lineTo(37.5, 95.5);
    shorts.lineTo(35, 88);
    shorts.lineTo(32.5, 95.5);
    shorts.lineTo(19.5 - pose.legAngle * 0.1, 95);
    shorts.closeSubpath();
    QLinearGradient teal(20, 0, 50, 0);
    teal.setColorAt(0, QColor(kShorts));
    teal.setColorAt(1, QColor(kShortsShade));
    p.setPen(roundPen(QColor(kOutline), kLine));
    p.setBrush(teal);
    p.drawPath(shorts);

    // arms behind the shirt when raised, so the sleeve covers the shoulder
    const QPointF shoulderL(24.5, 57), shoulderR(45.5, 57);
    // side = -1 mirrors the arm. The elbow lies 12.5 from the shoulder at armAngle from straight
    // down, and the hand 11 further at armAngle + elbowBend. The sleeve is drawn last within the
    // arm, and the shirt after both arms, covering the shoulders.
    auto arm = [&](QPointF shoulder, int side) {
        const QPointF elbow =
            shoulder +
            QPointF(side * std::sin(rad(pose.armAngle)), std::cos(rad(pose.armAngle))) * 12.5;
        const double a2 = pose.armAngle + pose.elbowBend;
        const QPointF hand = elbow + QPointF(side * std::sin(rad(a2)), std::cos(rad(a2))) * 11;
        drawLimb(p, {shoulder, elbow, hand}, 6, QColor(kSkin));
        drawHand(p, hand, 3.8, QColor(kSkin));
        // short sleeve
        drawLimb(p, {shoulder, shoulder + (elbow - shoulder) * 0.45}, 9, QColor(kShirt));
    };
    arm(shoulderL, -1);
    arm(shoulderR, 1);

    QPainterPath shirt;
    shirt.moveTo(26, 51);
    shirt.lineTo(44, 51);
    shirt.quadTo(49.5, 52, 49.5, 58);
    shirt.lineTo(50.5, 82);
    shirt.quadTo(35, 85, 19.5, 82);
    shirt.lineTo(20.5, 58);
    shirt.quadTo(20.5, 52, 26, 51);
    QLinearGradient white(20, 0, 50, 0);
    white.setColorAt(0.0, QColor(kShirt));
    white.setColorAt(0.6, QColor(kShirt));
    white.setColorAt(1.0, QColor(kShirtShade));
    p.setPen(roundPen(QColor(kOutline), kLine));
    p.setBrush(white);
    p.drawPath(shirt);
    // teal collar and a leaf badge
    p.setPen(roundPen(QColor(kShorts), 2.2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: 200° to 340° is
    // the lower arc, curving under the neck.
    p.drawArc(QRectF(29, 46, 12, 10), 200 * 16, 140 * 16);
    drawLeaf(p, QPointF(40, 68), -50, 6.5, QColor(kLeafLight), QColor(kLeafDark));

    drawHead(p, QPointF(35, 30), 23, pose.face);
}

void drawChildSide(QPainter& p, const SidePose& pose) {
    p.setRenderHint(QPainter::Antialiasing);
    // bob moves the whole figure down; the torso and head are placed through the body transform,
    // rotated by lean about the hip, while the limbs are placed in picture coordinates from hip
    // and the mapped shoulder.
    const QPointF hip(33, 86 + pose.bob);
    QTransform body;
    body.translate(hip.x(), hip.y());
    body.rotate(pose.lean);
    auto onBody = [&](double x, double y) { return body.map(QPointF(x, y)); };
    const QPointF shoulder = onBody(3, -28);
    const double thigh = 15, shin = 14.5;
    auto leg = [&](double t, double s, QColor skin) {
        const QPointF knee = hip + down(t) * thigh;
        const QPointF ankle = knee + down(s) * shin;
        drawLimb(p, {hip, knee, ankle}, 7.5, skin);
        const QPointF d = down(s);
        QPainterPath sock;
        sock.moveTo(ankle - d * 3.5);
        sock.lineTo(ankle);
        p.strokePath(sock, roundPen(Qt::white, 7.5));
        // (cos s, -sin s) is down(s) turned a quarter turn, so the foot stays at a right angle to
        // the shin: s = 0 gives (1, 0), pointing forward.
        drawShoe(p, ankle, QPointF(std::cos(rad(s)), -std::sin(rad(s))), 13);
    };
    auto arm = [&](double u, double f, QColor skin, bool sleeveOnTop) {
        const QPointF elbow = shoulder + down(u) * 12;
        const QPointF hand = elbow + down(f) * 10.5;
        drawLimb(p, {shoulder, elbow, hand}, 6, skin);
        drawHand(p, hand, 3.8, skin);
        if (sleeveOnTop)
            drawLimb(p, {shoulder, shoulder + (elbow - shoulder) * 0.45}, 9, QColor(kShirt));
    };
    // The far arm and leg are drawn first and in the shaded skin colour, and the torso then covers
    // their roots.
    const QColor farSkin(kSkinShade);
    arm(pose.farUpperArm, pose.farForearm, farSkin, true);
    leg(pose.farThigh, pose.farShin, farSkin);

    // torso: shirt with shorts at the bottom, in body coordinates
    p.save();
    p.setTransform(body, true);
    QPainterPath shirt;
    shirt.addRoundedRect(QRectF(-10, -33, 22, 33), 7, 7);
    QPainterPath shorts;
    shorts.addRoundedRect(QRectF(-10.5, -8, 23, 13), 4, 4);
    QLinearGradient white(-10, 0, 12, 0);
    white.setColorAt(0, QColor(kShirtShade));
    white.setColorAt(0.5, QColor(kShirt));
    p.setPen(roundPen(QColor(kOutline), kLine));
    p.setBrush(white);
    p.drawPath(shirt);
    p.restore();

    // The near leg comes after the shirt and before the shorts, so the shorts hide the top of the
    // leg.
    leg(pose.nearThigh, pose.nearShin, QColor(kSkin));
    p.save();
    p.setTransform(body, true);
    QLinearGradient teal(-10, 0, 12, 0);
    teal.setColorAt(0, QColor(kShortsShade));
    teal.setColorAt(1, QColor(kShorts));
    p.setPen(roundPen(QColor(kOutline), kLine));
    p.setBrush(teal);
    p.drawPath(shorts);
    p.setPen(roundPen(QColor(kShorts), 2));
    p.drawLine(QPointF(3, -30.5), QPointF(9, -30.5));
    p.restore();
    arm(pose.nearUpperArm, pose.nearForearm, QColor(kSkin), true);

    // The head is placed through the body transform, so it follows lean and bob.
    drawHeadSide(p, onBody(4, -52), 22.5, Expression::WideSmile);
}

void drawApple(QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    const double cx = x + w / 2;
    // The top 20% of the box is left for the stem and leaf; the body fills the lower 80%, from yb
    // down with height bh.
    const double yb = y + h * 0.2, bh = h * 0.8;
    const double lw = std::max(1.2, w * 0.03);
    QPainterPath body;
    body.moveTo(cx, yb + 0.1 * bh);
    body.cubicTo(cx - 0.16 * w, yb - 0.06 * bh, x, yb - 0.02 * bh, x, yb + 0.42 * bh);
    body.cubicTo(x, yb + 0.8 * bh, cx - 0.3 * w, y + h, cx - 0.13 * w, y + h - 0.02 * bh);
    body.quadTo(cx, y + h - 0.07 * bh, cx + 0.13 * w, y + h - 0.02 * bh);
    body.cubicTo(cx + 0.3 * w, y + h, x + w, yb + 0.8 * bh, x + w, yb + 0.42 * bh);
    // The outline is symmetric about cx, with a dip at the top centre for the stem and a shallow
    // dent at the bottom.
    body.cubicTo(x + w, yb - 0.02 * bh, cx + 0.16 * w, yb - 0.06 * bh, cx, yb + 0.1 * bh);
    // stem and leaf first: the body overlaps the stem's foot
    QPainterPath stem;
    stem.moveTo(cx, yb + 0.16 * bh);
    stem.quadTo(cx - 0.01 * w, y + 0.1 * h, cx + 0.06 * w, y + lw);
    // The stem is stroked dark and wide, then brown and narrower, leaving a rim of about 0.7 lw on
    // each side.
    p.strokePath(stem, roundPen(QColor(0xff4a2a12), w * 0.09 + lw));
    p.strokePath(stem, roundPen(QColor(0xff8b5a2b), w * 0.09 - lw * 0.4));
    drawLeaf(p, QPointF(cx + 0.04 * w, y + 0.14 * h), -28, 0.36 * w, QColor(kLeafLight),
             QColor(kLeafDark));
    QRadialGradient red(QPointF(cx - 0.18 * w, yb + 0.3 * bh), 0.75 * w);
    red.setColorAt(0.0, QColor(0xffff6b5e));
    red.setColorAt(0.45, QColor(0xffe53935));
    red.setColorAt(1.0, QColor(0xffa3161f));
    p.setPen(roundPen(QColor(0xff6e0f14), lw));
    p.setBrush(red);
    p.drawPath(body);
    // highlight
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.save();
    p.translate(cx - 0.24 * w, yb + 0.3 * bh);
    p.rotate(-30);
    p.drawEllipse(QPointF(0, 0), 0.08 * w, 0.15 * bh);
    p.restore();
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(cx - 0.12 * w, yb + 0.12 * bh), 0.04 * w, 0.035 * bh);
}

void drawLeaf(QPainter& p, QPointF base, double angleDeg, double length, QColor fill, QColor edge) {
    p.save();
    p.translate(base);
    p.rotate(angleDeg);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    // Two cubic curves meet at the tip at length, forming a pointed oval about the leaf's axis;
    // the gradient runs across the axis, lighter on one side and darker on the other.
    leaf.cubicTo(length * 0.3, -length * 0.36, length * 0.72, -length * 0.3, length, 0);
    leaf.cubicTo(length * 0.72, length * 0.3, length * 0.3, length * 0.36, 0, 0);
    QLinearGradient g(0, -length * 0.3, 0, length * 0.3);
    g.setColorAt(0, fill.lighter(112));
    g.setColorAt(1, fill.darker(115));
    // The edge and vein widths have minimums of 0.8 and 0.5, so small leaves keep a visible edge.
    p.setPen(roundPen(edge, std::max(0.8, length * 0.07)));
    p.setBrush(g);
    p.drawPath(leaf);
    p.setPen(roundPen(edge, std::max(0.5, length * 0.04)));
    p.drawLine(QPointF(length * 0.12, 0), QPointF(length * 0.8, 0));
    p.restore();
}

void drawFlourish(QPainter& p, QPointF pos, double size, double angleDeg, bool mirrored) {
    p.save();
    p.translate(pos);
    p.rotate(angleDeg);
    if (mirrored) p.scale(1, -1);
    // a tail that rolls into a tightening spiral
    QPainterPath path;
    path.moveTo(0, 0);
    const int steps = 60;
    // The spiral makes 1.6 turns in 60 steps, with radius 0.4 size × e^(-0.25t). At t = 0 it sits
    // at centre + (0, 0.4 size) = (0.95 size, 0.08 size), exactly where the tail ends, so the path
    // runs on without a jump; at the last step the radius has shrunk to about 0.03 size.
    const double turns = 1.6 * 2 * kPi;
    QPointF centre(size * 0.95, -size * 0.32);
    path.quadTo(size * 0.5, size * 0.05, size * 0.95, size * 0.08);
    for (int i = 0; i <= steps; ++i) {
        const double t = turns * i / steps;
        const double r = size * 0.4 * std::exp(-0.25 * t);
        path.lineTo(centre + QPointF(r * std::sin(t), r * std::cos(t)));
    }
    const double width = std::max(1.5, size * 0.1);
    p.strokePath(path, roundPen(QColor(kGoldDark), width + 2));
    p.strokePath(path, roundPen(QColor(kGold), width));
    // Three strokes, dark and wide, then gold, then a thin pale line, give a rim and a highlight;
    // the dot at the centre covers the spiral's inner end.
    p.strokePath(path, roundPen(QColor(0xfff8e08a), width * 0.3));
    p.setPen(roundPen(QColor(kGoldDark), 1));
    p.setBrush(QColor(kGold));
    p.drawEllipse(centre, width * 0.7, width * 0.7);
    p.restore();
}

void drawStarOutline(QPainter& p, QPointF c, double r, double rotationDeg, QColor colour,
                     double width) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // The ten points alternate between r and 0.45r, 36° apart, starting straight up (-90°)
        // plus the rotation.
        const double a = rad(rotationDeg - 90 + 36 * i);
        const double rr = i % 2 ? r * 0.45 : r;
        star << c + QPointF(rr * std::cos(a), rr * std::sin(a));
    }
    p.setPen(roundPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(star);
}

void drawSparkle(QPainter& p, QPointF c, double r, QColor colour) {
    QPainterPath s;
    s.moveTo(c + QPointF(0, -r));
    // Each quad curve has its control point at the centre, which pinches the sides inward into a
    // four-pointed star reaching r.
    s.quadTo(c, c + QPointF(r, 0));
    s.quadTo(c, c + QPointF(0, r));
    s.quadTo(c, c + QPointF(-r, 0));
    s.quadTo(c, c + QPointF(0, -r));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(s);
}

QPainterPath centredTextPath(const QString& text, const QFont& font, QPointF centre) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    // addText places the baseline at y = 0; centring on the outline's bounding box rather than the
    // font's metrics centres the visible glyphs.
    const QRectF box = path.boundingRect();
    path.translate(centre - box.center());
    return path;
}

void drawLettering(QPainter& p, const QString& text, QPointF centre, const Lettering& style) {
    const QPainterPath path = centredTextPath(text, style.font, centre);
    if (style.shadow) {
        // Strokes are centred on the glyph edge, so a pen twice a width reaches that width outside
        // the glyph: with outlineWidth 3 and outerWidth 2 the outer pen of 10 reaches 5 out and
        // the inner pen of 6 reaches 3. The shadow is offset (1.5, 3) and spread to the full outer
        // extent.
        const double spread = style.outerWidth + style.outlineWidth;
        p.strokePath(path.translated(1.5, 3), roundPen(QColor(0, 0, 0, 45), 2 * spread + 2));
        p.fillPath(path.translated(1.5, 3), QColor(0, 0, 0, 45));
    }
    if (style.outerWidth > 0) {
        p.strokePath(path,
                     roundPen(style.outerOutline, 2 * (style.outlineWidth + style.outerWidth)));
    }
    if (style.outlineWidth > 0) p.strokePath(path, roundPen(style.outline, 2 * style.outlineWidth));
    p.fillPath(path, style.fill);
}

void drawSoftBox(QPainter& p, const QRectF& box, double radius, QColor fill, QColor rim,
                 double rimWidth) {
    p.setPen(Qt::NoPen);
    // Six translucent shapes, largest first, each 0.7 larger per step and moved 3 down, overlap
    // into a shadow that is darkest next to the box.
    for (int i = 6; i >= 1; --i) {
        p.setBrush(QColor(60, 40, 20, 9));
        p.drawRoundedRect(box.adjusted(-i * 0.7, -i * 0.7 + 3, i * 0.7, i * 0.7 + 3), radius + i,
                          radius + i);
    }
    p.setPen(roundPen(rim, rimWidth));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
}

QPainterPath cloudPath(const QRectF& core, double bump) {
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);  // overlapping bumps merge instead of cutting holes
    cloud.addRoundedRect(core, core.height() / 2, core.height() / 2);
    // Core width 300 with bump 20 gives 300 / 30 = 10, so 11 bump centres across each edge, from
    // 0.3 of the core height in from either end; at least 2 are used.
    const int across = std::max(2, int(core.width() / (bump * 1.5)));
    for (int i = 0; i <= across; ++i) {
        const double x =
            core.left() + core.height() * 0.3 + (core.width() - core.height() * 0.6) * i / across;
        // Every other bump is 0.85 size; the bottom bumps are 0.8 of the top ones and sit 0.4 bump
        // further right.
        const double wob = (i % 2) ? 0.85 : 1.0;
        cloud.addEllipse(QPointF(x, core.top()), bump * wob, bump * wob);
        cloud.addEllipse(QPointF(x + bump * 0.4, core.bottom()), bump * 0.8 * wob,
                         bump * 0.8 * wob);
    }
    // simplified merges the overlapping shapes into one outline, so a stroke draws only the
    // cloud's outer edge.
    return cloud.simplified();
}

}  // namespace assets::gen
