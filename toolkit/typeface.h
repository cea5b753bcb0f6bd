#pragma once
// Text drawn by the program itself, the same on every platform: TrueType
// faces loaded from font files or bytes, laid out and rasterised into a
// Picture at any pixel size, so that a form drawn at 1.25x or 2x gets sharp
// text rather than stretched pixels.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/font.h"
#include "toolkit/types.h"

namespace tk {

class FontLibrary;

// A face to draw with, as FontLibrary::style() chose it: the library's faces
// in order (the first is the main face, the others give the characters it
// lacks), the em size in device pixels (what a negative lfHeight means to GDI
// and a pixel size to Qt), and whether faces that are not bold themselves are
// thickened to look bold. A style without faces draws and measures nothing.
// It points into its library, which must outlive it.
struct TextStyle {
    const FontLibrary* library = nullptr;
    std::vector<int> faces;
    double pixelSize = 0;
    bool emboldened = false;

    bool isEmpty() const { return library == nullptr || faces.empty() || pixelSize <= 0; }
};

// The font files a program uses, loaded once, and a cache of the glyphs drawn
// from them. A damaged or foreign file adds nothing and never throws. Not
// thread-safe: the cache changes while text is drawn.
class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Loads a .ttf, or every face of a .ttc/.otc collection, and returns the
    // family names found in them (Korean and English where a face has both,
    // so that "굴림" and "Gulim" both name it). Empty when the file cannot be
    // read or holds no face that can be drawn.
    std::vector<Text> addFile(const std::filesystem::path& file);
    // The same from the bytes of such a file (fonts built into the program).
    std::vector<Text> addData(std::vector<unsigned char> bytes);

    // The face of the family (compared ignoring ASCII case) with the weight
    // asked for: bold where the face says so by its weight class (600 and
    // more) or its bold style bit. None when the family lacks that weight.
    std::optional<int> findFace(std::u16string_view family, bool bold) const;

    // A style drawing with the first of families that is loaded: its bold
    // face when bold is asked for and it has one, else its regular face,
    // emboldened when bold. The other loaded families follow as fallbacks for
    // characters the first one lacks. Empty when none of them is loaded.
    TextStyle style(const std::vector<Text>& families, double pixelSize, bool bold) const;

  private:
    friend class TextPainter;
    struct Face;
    struct GlyphCache;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unique_ptr<GlyphCache> cache_;
};

// Most characters of one text laid out: a damaged stage file may hold
// megabytes in one word.
inline constexpr std::size_t kMostCharsLaidOut = 65536;

// Draws text into box (pixels of target) the way a label shows its caption:
// from the box's top, one line under the other, wrapping at spaces (a word
// wider than the box breaks between characters), a new line at each "\n" or
// "\r\n", each line centred across the box or starting at its left. The
// glyphs are antialiased and blended over the pixels already there, only
// inside clip, box and target.
void drawText(Picture& target, const Rect& box, const Rect& clip, std::u16string_view text,
              const TextStyle& style, Color color, TextAlign align);

// The size the same layout takes in a box width pixels wide: the widest
// line's advance and the height of all lines. Nothing when width <= 0.
Size measureText(std::u16string_view text, const TextStyle& style, int width);

// How a text fits a box when it is kept on one line (see drawTextOnOneLine):
// the factor of the style's size it is drawn at, 1 where it fits as it is.
// Never below least, where the rest of the line is clipped.
double oneLineFactor(std::u16string_view text, const TextStyle& style, Size box, double least);

// Draws text on one line inside box, every line break read as a space. A text
// that fits stands where drawText puts it. One too wide for the box, or whose
// glyphs reach past its top or bottom, is drawn smaller until it fits whole,
// down to least times the style's size, and centred in the box's height: a
// word is shown whole or, below that floor, at a size that stays legible.
void drawTextOnOneLine(Picture& target, const Rect& box, const Rect& clip, std::u16string_view text,
                       const TextStyle& style, double least, Color color, TextAlign align);

}  // namespace tk
