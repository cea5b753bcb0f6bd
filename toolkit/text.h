#pragma once
// Conversions between the windows' UTF-16 texts and UTF-8, the form of the
// standard library's narrow strings, file names on Linux and messages.

#include <string>
#include <string_view>

namespace tk {

// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD, one for each byte that starts none.
std::u16string fromUtf8(std::string_view text);

}  // namespace tk
