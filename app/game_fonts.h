#pragma once
// The two faces the game's windows are designed with, and how they resolve
// where the system lacks them: the main window's texts in a bold gothic, the
// editor's in a plain one.

#include <vector>

#include "toolkit/application.h"
#include "toolkit/font.h"

namespace app {

inline constexpr char16_t kMainFace[] = u"HY견고딕";  // main window texts: a bold gothic
inline constexpr char16_t kEditorFace[] = u"굴림";    // editor texts: a plain gothic
// 굴림's English name, under which systems without Korean names know it.
inline constexpr char16_t kEditorFaceEnglish[] = u"Gulim";
// Controls given no font of their own, as on the Korean systems the game was made for.
inline constexpr double kDefaultPoints = 9.0;

// Sets the faces' rules: the main face is drawn from the font files the game
// registered (registered: the families they hold), else an installed gothic
// in bold; the editor's from the system's 굴림, else an installed gothic.
// Controls without a font of their own get the editor's face.
void useGameFaces(tk::Application& application, const std::vector<tk::Text>& registered);

}  // namespace app
