#pragma once
// What a TrueType or OpenType font file says about itself: its family names
// as the system's font mapper knows them, its weight, and whether it covers
// Hangul. Read from the file's own tables, standard library only.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "toolkit/types.h"

namespace tk::win32 {

struct FontFileInfo {
    std::vector<Text> families;  // the US English name first, then the others in file order
    int weight = 400;            // 100 (thin) to 900 (black); 400 regular, 700 bold
    bool hasHangul = false;      // the file says it covers the Hangul syllables or code page 949
};

// The first font of the file (of a collection too); no value when the data
// is not a font or its tables run past the end.
std::optional<FontFileInfo> readFontFileInfo(std::span<const std::uint8_t> bytes);

}  // namespace tk::win32
