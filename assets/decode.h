#pragma once
// Decoders for the picture formats the game is built with, the same on every
// platform and free of any window toolkit. Each call decodes into a fresh
// picture of 0xAARRGGBB pixels (not premultiplied) and keeps nothing.
//
// Damaged data: every decoder throws DecodeError, never crashes or aborts.

#include "toolkit/types.h"

#include <span>
#include <stdexcept>

namespace assets {

class DecodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Pictures larger than this either way are refused as damaged: nothing the
// game shows comes near, and it keeps a bad header from asking for gigabytes.
inline constexpr int kMaxPictureSide = 4096;

// A JPEG, GIF (first frame), BMP or PNG. Pictures without an alpha channel
// come back with alpha ff.
tk::Picture decodePicture(std::span<const unsigned char> bytes);

// The part of a JPEG inside rect, clipped to the picture, exactly as
// decodePicture(bytes).copy(rect) would give it; a null picture when rect
// lies outside. For a baseline JPEG the decoding stops after the block rows
// down to rect.bottom(), so the memory it takes grows with the rows the part
// reaches, not with the whole picture.
tk::Picture decodeJpegPart(std::span<const unsigned char> bytes, const tk::Rect& rect);

// An X bitmap (the C source form): 0xff000000 (black) where a bit is set,
// 0xffffffff (white) elsewhere.
tk::Picture decodeXbm(std::span<const unsigned char> text);

// The first image of a Windows icon file, stored as an uncompressed bitmap
// of 1, 4 or 8 bits a pixel with a colour table: the colour where its AND
// mask bit is clear, 0x00000000 (see-through) where it is set.
tk::Picture decodeIco(std::span<const unsigned char> bytes);

}  // namespace assets
