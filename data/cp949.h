#pragma once
// The stage file's code page 949 on top of the platform's strict conversions:
// lenient decoding for showing what a file holds, and an encode that names
// every character the code page cannot hold.

#include <string>
#include <string_view>
#include <vector>

namespace stagefile {

// The outcome of a strict encode: the bytes, or the characters with no code.
struct Cp949Encoding {
    std::string bytes;                       // the encoded text; empty when !ok()
    std::vector<std::u16string> unstorable;  // each character with no code, once, in order
    bool ok() const { return unstorable.empty(); }
};

// Decodes leniently: every byte that does not start a valid character becomes
// U+FFFD and decoding goes on with the next byte.
std::u16string decodeCp949(std::string_view bytes);

// Encodes strictly: any character the code page cannot hold makes the encode
// fail; a surrogate pair counts as one character, an unpaired surrogate too.
Cp949Encoding encodeCp949(std::u16string_view text);

}  // namespace stagefile
