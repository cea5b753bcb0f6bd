#pragma once
// The game's pictures, built into the program (assets/embedded.h): they are
// never read from the application folder. Each call decodes a fresh copy and
// keeps nothing, so a picture takes memory only while its caller holds it.
// Pixels are 0xAARRGGBB, not premultiplied; opaque pictures have alpha ff.
//
// Sprite sheets come back exact (lossless formats, no scaling or colour
// conversion beyond widening to 32 bits): every mask pixel is pure black or
// pure white, and every sprite pixel is pure white where its mask is white.
//
// A picture whose built-in data cannot be decoded throws assets::DecodeError
// (assets/decode.h), except mainBackgroundPart(), which gives a null picture.

#include "toolkit/types.h"

#include <vector>

namespace assets {

// Hot spot of the hand pointer: the tip of the raised index finger.
inline constexpr tk::Point kHandHotSpot{6, 0};

// Runner sheets by state, as `RunState` counts them.
inline constexpr int kRunRight = 0;
inline constexpr int kRunLeft = 1;
inline constexpr int kRunFront = 2;

inline constexpr tk::Size kMainBackgroundSize{1024, 768};
tk::Picture mainBackground();  // painted buttons and stage numbers
// The part of mainBackground() inside rect, clipped to it. Only the bands of
// 64 rows the part reaches are decoded, one at a time. A null picture when
// rect lies outside the picture or the picture cannot be decoded.
tk::Picture mainBackgroundPart(const tk::Rect& rect);
tk::Picture fieldPicture();  // 681 x 566, the tree over the play field
inline constexpr tk::Size kPanelSize{1024, 768};
inline constexpr tk::Size kHintPanelSize{640, 480};
tk::Picture answerPanel();   // kPanelSize
tk::Picture scorePanel();    // kPanelSize
tk::Picture hintPanel();     // kHintPanelSize
tk::Picture titlePicture();  // 640 x 480, the logo window

// 136 x 71, opaque: the apple in columns 0..67, its mask in 68..135.
tk::Picture appleSheet();
// 140 x 484, opaque: four 70 x 121 frames stacked, sprite left, mask right.
// Throws std::out_of_range for a state other than 0, 1 or 2.
tk::Picture runnerSheet(int state);

// 32 x 32 two-colour pictures for the hand pointer: 0xff000000 (black)
// where a bit is set, 0xffffffff (white) elsewhere. In the bitmap a black
// pixel is drawn black and a white one white; the mask is black where the
// pointer shows and white where it is see-through.
tk::Picture handCursorBitmap();
tk::Picture handCursorMask();

// The mascot icon: the 32 x 32 256-colour icon first, then 64, 128 and 256
// pixel versions of the same face for the desktop. Alpha 0 around the face.
std::vector<tk::Picture> iconImages();

}  // namespace assets
