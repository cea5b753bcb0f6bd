#pragma once
// The large pictures: the main background, the play field, the three panels
// and the title picture. Each returns an opaque RGB32 image.

#include "assets/gen/paint.h"

#include <QImage>

namespace assets::gen {

QImage drawMainBackground(const Fonts& fonts);  // 1024 x 768
QImage drawField();                             // 681 x 566
QImage drawAnswerPanel(const Fonts& fonts);     // 1024 x 768
QImage drawScorePanel(const Fonts& fonts);      // 1024 x 768
QImage drawHintPanel(const Fonts& fonts);       // 640 x 480
QImage drawTitle(const Fonts& fonts);           // 640 x 480

// Copies of the pictures with the controls' rectangles drawn in, to check
// that every painted button and box lies under its control.
QImage overlayMainBackground(const QImage& picture);
QImage overlayAnswerPanel(const QImage& picture);
QImage overlayScorePanel(const QImage& picture);
QImage overlayHintPanel(const QImage& picture);

}  // namespace assets::gen
