#pragma once
// Code page 949, the ANSI code page of Korean Windows, in Microsoft's table
// (힣 is C6 52, 똠 is 8C 63). Both directions are strict: a text converts
// whole or not at all; nothing is replaced, dropped or approximated. Lenient
// reading is built on top of these by the layer that needs it.

#include <optional>
#include <string>
#include <string_view>

namespace tk {

// The text that bytes hold, or no value when any byte sequence in them is not a
// character of the code page (a double-byte character cut off at the end
// included). Bytes 80 and FF are no characters. No bytes give an empty text.
std::optional<std::u16string> fromCp949(std::string_view bytes);

// The bytes of text, or no value when any character has no code in the code
// page (an unpaired surrogate included). An empty text gives no bytes.
std::optional<std::string> toCp949(std::u16string_view text);

}  // namespace tk
