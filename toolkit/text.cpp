/*
 * Converts between UTF-16 and UTF-8 by decoding one code point at a time and re-encoding it with
 * the two local appenders. Malformed input never stops a conversion: each bad unit or byte becomes
 * U+FFFD.
 */
#include "toolkit/text.h"

#include <cstdint>

namespace tk {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects c at most 0x10FFFF; for example, U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // For example, U+1F600 minus 0x10000 is 0xF600, which gives D83D then DE00.
        c -= 0x10000;
        out += char16_t(0xD800 | (c >> 10));
        out += char16_t(0xDC00 | (c & 0x3FF));
    }
}

}  // namespace

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is enough: a BMP unit needs at most three, and a surrogate pair needs
    // four for two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = std::uint8_t(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            c = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1, c = b0 & 0x1F, min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2, c = b0 & 0x0F, min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3, c = b0 & 0x07, min = 0x10000;
        } else {
            out += char16_t(kReplacement);
            ++i;
            continue;
        }
        // The whole sequence must lie inside text before any continuation byte is read.
        bool good = i + std::size_t(extra) < text.size();
        for (int k = 1; good && k <= extra; ++k) {
            const auto b = std::uint8_t(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                good = false;
            } else {
                c = (c << 6) | (b & 0x3F);
            }
        }
        // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
        if (!good || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += char16_t(kReplacement);
            // Only one byte is skipped, so the bytes after it are read again as leads.
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += std::size_t(extra) + 1;
    }
    return out;
}

}  // namespace tk
