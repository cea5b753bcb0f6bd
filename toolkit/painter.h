#pragma once
// Drawing into a form's pixel buffer at any scale: the fills, edges, rounded
// shapes and lines of the drawn controls, in output pixels, each limited to
// a clip rectangle. Edges of shapes and lines are antialiased, so that a
// form drawn at 1.5x or 2x stays smooth rather than stepped.

#include "toolkit/types.h"

namespace tk::paint {

// Fills r inside clip.
void fillRect(Picture& target, const Rect& clip, const Rect& r, Color color);

// An outline of r, width pixels thick, drawn inside r: the top and left
// sides in one colour, the bottom and right in another.
void edge(Picture& target, const Rect& clip, const Rect& r, int width, Color topLeft,
          Color bottomRight);

// A filled rectangle with rounded corners of the given radius; left, top,
// right and bottom are pixel edges (not pixel centres).
struct RectF {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
void roundRect(Picture& target, const Rect& clip, const RectF& r, double radius, Color color);

// A straight line between two points (pixel coordinates, centres at .5) of
// the given width, its ends square.
struct PointF {
    double x = 0;
    double y = 0;
};
void line(Picture& target, const Rect& clip, PointF from, PointF to, double width, Color color);

// Mixes color over the pixel at p by coverage 0..255.
void blend(std::uint32_t& pixel, Color color, int coverage);

}  // namespace tk::paint
