#pragma once
// Text faces as the windows name them. Which real font a face becomes on this
// system is the platform's business (see Application's face rules).

#include "toolkit/types.h"

namespace tk {

// A control's font as designed: face name, size in points, weight.
struct Font {
    Text face;
    double pointSize = 9.0;
    bool bold = false;
};

// Horizontal placement of a label's text.
enum class TextAlign { Left, Centre };

}  // namespace tk
