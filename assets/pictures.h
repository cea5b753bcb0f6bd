#pragma once
// The game's pictures, built into the program as Qt resources: they are never
// read from the application folder. Each call decodes a fresh copy.
//
// Sprite sheets come back exact (lossless formats, no scaling or colour
// conversion beyond widening to 32 bits): every mask pixel is pure black or
// pure white, and every sprite pixel is pure white where its mask is white.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

namespace assets {

// Hot spot of the hand pointer: the tip of the raised index finger.
inline constexpr QPoint kHandHotSpot{6, 0};

// Runner sheets by state, as `RunState` counts them.
inline constexpr int kRunRight = 0;
inline constexpr int kRunLeft = 1;
inline constexpr int kRunFront = 2;

inline constexpr QSize kMainBackgroundSize{1024, 768};
QImage mainBackground();  // painted buttons and stage numbers
// The part of mainBackground() inside rect, decoded alone; a null image
// when it cannot be decoded.
QImage mainBackgroundPart(const QRect& rect);
QImage fieldPicture();  // 681 x 566, the tree over the play field
inline constexpr QSize kPanelSize{1024, 768};
inline constexpr QSize kHintPanelSize{640, 480};
QImage answerPanel();   // kPanelSize
QImage scorePanel();    // kPanelSize
QImage hintPanel();     // kHintPanelSize
QImage titlePicture();  // 640 x 480, the logo window

// 136 x 71 RGB32: the apple in columns 0..67, its mask in 68..135.
QImage appleSheet();
// 140 x 484 RGB32: four 70 x 121 frames stacked, sprite left, mask right.
// Throws std::out_of_range for a state other than 0, 1 or 2.
QImage runnerSheet(int state);

// 32 x 32 one-bit images for the hand pointer (Format_Mono, colour 1 black):
// in the bitmap a black pixel is drawn black and a white one white; the mask
// is black where the pointer shows and white where it is see-through.
QImage handCursorBitmap();
QImage handCursorMask();

// The mascot icon: the 32 x 32 256-colour icon first, then 64, 128 and 256
// pixel versions of the same face for the desktop.
QList<QImage> iconImages();

}  // namespace assets
