#include "data/cp949.h"

#include <algorithm>
#include <cstddef>

#include "toolkit/codepage.h"

namespace stagefile {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';
// Characters converted in one call at most; failures halve the run and
// successes double it again, so a long valid text costs few calls and a bad
// byte is found in few more.
constexpr std::size_t kLongestRun = 16 * 1024;

// The first byte of a double-byte character; its follower is read with it.
constexpr bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Where the run of at most count characters starting at from ends.
std::size_t runEnd(std::string_view bytes, std::size_t from, std::size_t count) {
    std::size_t at = from;
    for (std::size_t n = 0; n < count && at < bytes.size(); ++n) {
        at += isLeadByte(static_cast<unsigned char>(bytes[at])) ? 2 : 1;
    }
    return std::min(at, bytes.size());
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string decodeCp949(std::string_view bytes) {
    if (std::optional<std::u16string> whole = tk::fromCp949(bytes)) return std::move(*whole);
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    std::size_t run = kLongestRun;
    while (at < bytes.size()) {
        const std::size_t end = runEnd(bytes, at, run);
        if (std::optional<std::u16string> part = tk::fromCp949(bytes.substr(at, end - at))) {
            text += *part;
            at = end;
            run = std::min(run * 2, kLongestRun);
        } else if (run > 1) {
            run /= 2;
        } else {
            // One character that is none: replace its first byte and read the
            // next byte afresh, which may start a character of its own.
            text += kReplacement;
            ++at;
        }
    }
    return text;
}

Cp949Encoding encodeCp949(std::u16string_view text) {
    Cp949Encoding result;
    if (std::optional<std::string> whole = tk::toCp949(text)) {
        result.bytes = std::move(*whole);
        return result;
    }
    // Character by character, to name every one that has no code.
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t width = 1;
        if (isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
            width = 2;
        }
        const std::u16string_view character = text.substr(at, width);
        if (std::optional<std::string> code = tk::toCp949(character)) {
            bytes += *code;
        } else if (std::find(result.unstorable.begin(), result.unstorable.end(), character) ==
                   result.unstorable.end()) {
            result.unstorable.emplace_back(character);
        }
        at += width;
    }
    if (result.ok()) result.bytes = std::move(bytes);
    return result;
}

}  // namespace stagefile
