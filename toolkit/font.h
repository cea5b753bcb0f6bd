#pragma once
// Text faces as the windows name them, and how a face name becomes a real
// font on this system.

#include <QFont>
#include <QString>

namespace tk {

// A control's font as designed: face name, size in points, weight.
struct Font {
    QString face;
    double pointSize = 9.0;
    bool bold = false;
};

// The designed faces that this system does not have under their own names.
inline constexpr char16_t kMainFace[] = u"HY견고딕";  // main window texts: a bold gothic
inline constexpr char16_t kEditorFace[] = u"굴림";    // editor texts: a plain gothic

// The QFont for a designed font. A face with a substitute rule (see
// Application) resolves to the first available family of its rule, so every
// glyph, Hangul included, comes from that family. Without an Application the
// face is used as it stands.
QFont resolveFont(const Font& font);

}  // namespace tk
