#pragma once
// Pictures drawn at another size: the pixels of a target rectangle filled
// from a source picture placed (scaled) at a rectangle of the target.
// A part of the source may stand for the whole: the pixels come out the
// same whichever part, or the whole, they are drawn from.

#include "toolkit/types.h"

namespace tk {

// Fills the pixels of clip (target coordinates) with the source picture of
// size full scaled onto placed; part holds the source pixels from partOrigin
// on, and must cover sourceRectFor(clip, full, placed).
void drawScaled(Picture& target, const Rect& clip, const Picture& part, Point partOrigin, Size full,
                const Rect& placed);

// The source pixels that the target pixels in clip are made from.
Rect sourceRectFor(const Rect& clip, Size full, const Rect& placed);

}  // namespace tk
