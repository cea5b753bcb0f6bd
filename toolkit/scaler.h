#pragma once
// Smooth scaling of opaque pictures, in whole or in pieces.
//
// Every pixel of the scaled picture is a function of its own position and
// of the source alone, so scaling any part of it gives exactly the pixels
// that scaling the whole would give there: a picture shown scaled can be
// brought up to date only where its source changed.
//
// Enlarging blends the 4 x 4 nearest source pixels (Catmull-Rom); shrinking
// averages the source area each pixel covers, so thin lines stay visible.
// Each axis is scaled on its own. At the same size a picture is copied
// exactly. Beyond the edges the edge pixels repeat, so a border never fades
// towards black. The output is opaque.

#include <cstdint>
#include <utility>
#include <vector>

#include "toolkit/types.h"

namespace tk {

class Scaler {
  public:
    // Scales pictures of size source to size scaled. Empty sizes give a
    // scaler that draws nothing.
    Scaler(Size source, Size scaled);

    Size source() const { return source_; }
    Size scaled() const { return scaled_; }

    // Draws into dst, inside dstRect only, the source picture src (of size
    // source()) scaled to scaled() with its top-left corner at origin in
    // dst. Pixels of dstRect outside dst or outside the scaled picture stay
    // as they are. Reads only the source pixels that those pixels need.
    void scaleInto(Picture& dst, const Rect& dstRect, const Picture& src, Point origin) const;

    // The same from a part of the source: part holds the source pixels from
    // partOrigin on, and must hold all of neededFor the pixels drawn.
    void scalePartInto(Picture& dst, const Rect& dstRect, const Picture& part, Point partOrigin,
                       Point origin) const;

    // The whole source picture scaled.
    Picture scale(const Picture& src) const;

    // The pixels of the scaled picture (its top-left at 0, 0) that a change
    // of the source inside sourceRect can change, and no others. Enlarging
    // reaches two source pixels beyond the change: at 1.40625 two scaled
    // pixels beyond its scaled place, one more than Letterbox::toScreen allows.
    Rect affectedBy(const Rect& sourceRect) const;

    // The source pixels that the pixels of the scaled picture inside
    // scaledRect are made from.
    Rect neededFor(const Rect& scaledRect) const;

  private:
    // How one axis is scaled: each scaled pixel blends count source pixels
    // from first on, with weights that add up to exactly kOne.
    struct Axis {
        Axis(int source, int scaled);

        bool identity = false;  // the same size: every pixel copied
        int taps = 0;           // the room for weights per scaled pixel
        std::vector<int> first;
        std::vector<int> count;
        std::vector<std::int16_t> weights;  // taps per scaled pixel

        const std::int16_t* weightsOf(int i) const {
            return weights.data() + std::size_t(i) * taps;
        }
        // The scaled pixels in [from, to) whose sources meet [a, b).
        std::pair<int, int> reach(int a, int b, int from, int to) const;
    };

    Size source_;
    Size scaled_;
    Axis x_;
    Axis y_;
};

// Draws src scaled to scaledSize, its top-left corner at scaledOrigin in
// dst, into the pixels of dst inside dstRect (see Scaler::scaleInto). Making
// a Scaler once per pair of sizes saves working out the weights each time.
void scaleInto(Picture& dst, const Rect& dstRect, const Picture& src, Size scaledSize,
               Point scaledOrigin);

// The whole of src scaled to size.
Picture scaled(const Picture& src, Size size);

}  // namespace tk
