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

// The designed faces that this system does not have under their own names.
inline constexpr char16_t kMainFace[] = u"HY견고딕";  // main window texts: a bold gothic
inline constexpr char16_t kEditorFace[] = u"굴림";    // editor texts: a plain gothic

}  // namespace tk
