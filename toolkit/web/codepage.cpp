// Code page 949 from a table generated at build time: the web's C library
// cannot encode it and lets invalid codes through.
#include "toolkit/codepage.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "toolkit/web/cp949_table.h"

namespace tk {

namespace {

constexpr unsigned kAsciiEnd = 0x80;
constexpr char16_t kNoCharacter = 0;

// The character of a double-byte code, or none.
char16_t characterOf(unsigned lead, unsigned trail) {
    if (trail < unsigned(cp949::kFirstTrail) || trail > unsigned(cp949::kLastTrail)) {
        return kNoCharacter;
    }
    return cp949::kCharacters[(lead - cp949::kFirstLead) * cp949::kTrailsPerLead +
                              (trail - cp949::kFirstTrail)];
}

bool isLead(unsigned byte) {
    return byte >= unsigned(cp949::kFirstLead) && byte <= unsigned(cp949::kLastLead);
}

// The double-byte code of a character beyond ASCII, or none.
std::optional<std::uint16_t> codeOf(char16_t character) {
    const auto begin = std::begin(cp949::kCodesByCharacter);
    const auto end = std::end(cp949::kCodesByCharacter);
    const auto characterAt = [](std::uint16_t code) { return characterOf(code >> 8, code & 0xFF); };
    const auto found = std::lower_bound(begin, end, character, [&](std::uint16_t code, char16_t c) {
        return characterAt(code) < c;
    });
    if (found == end || characterAt(*found) != character) return std::nullopt;
    return *found;
}

}  // namespace

std::optional<std::u16string> fromCp949(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned byte = static_cast<unsigned char>(bytes[i]);
        if (byte < kAsciiEnd) {
            text.push_back(char16_t(byte));
            continue;
        }
        if (!isLead(byte) || i + 1 == bytes.size()) return std::nullopt;
        const char16_t character = characterOf(byte, static_cast<unsigned char>(bytes[++i]));
        if (character == kNoCharacter) return std::nullopt;
        text.push_back(character);
    }
    return text;
}

std::optional<std::string> toCp949(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t character : text) {
        if (character < kAsciiEnd) {
            bytes.push_back(char(character));
            continue;
        }
        // Surrogates, paired or not, find no code: the code page has nothing beyond the BMP.
        const std::optional<std::uint16_t> code = codeOf(character);
        if (!code) return std::nullopt;
        bytes.push_back(char(*code >> 8));
        bytes.push_back(char(*code & 0xFF));
    }
    return bytes;
}

}  // namespace tk
