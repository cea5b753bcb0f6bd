// Code page 949 through the system's own table, whatever the system's ANSI
// code page is.
#include "toolkit/codepage.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tk {

namespace {

constexpr UINT kCodePage = 949;
// The conversion functions count in int; longer input goes in pieces.
constexpr std::size_t kMaxPiece = std::size_t(INT_MAX) / 2;
// A byte from here up starts a two-byte character.
constexpr std::uint8_t kFirstLeadByte = 0x81;
// Bytes that are no character, alone or in a pair, which Windows decodes
// anyway (80 to U+0080, FF to U+F8F7).
constexpr std::uint8_t kNeverValid[] = {0x80, 0xFF};
// The lead bytes of the two user-defined areas, which Windows maps to private
// use characters (C9 A1 to U+E000) but the code page's published table, and
// so every other converter, leaves undefined.
constexpr std::uint8_t kUserDefinedLeads[] = {0xC9, 0xFE};

template <std::size_t N>
bool isOneOf(std::uint8_t byte, const std::uint8_t (&set)[N]) {
    return std::find(std::begin(set), std::end(set), byte) != std::end(set);
}

bool isLeadByte(char byte) { return std::uint8_t(byte) >= kFirstLeadByte; }

// Whether bytes hold a byte or a character that Windows decodes but the code
// page does not define. Everything else the conversion itself checks.
bool holdsUndefinedCodes(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = std::uint8_t(bytes[i]);
        if (isOneOf(byte, kNeverValid)) return true;
        if (isLeadByte(bytes[i])) {
            if (isOneOf(byte, kUserDefinedLeads)) return true;
            // The second byte of the pair.
            if (++i < bytes.size() && isOneOf(std::uint8_t(bytes[i]), kNeverValid)) return true;
        }
    }
    return false;
}

bool isSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Where a piece of at most kMaxPiece bytes from start may end without cutting a
// two-byte character in two.
std::size_t pieceEnd(std::string_view bytes, std::size_t start) {
    const std::size_t limit = std::min(bytes.size(), start + kMaxPiece);
    std::size_t i = start;
    while (i < limit) {
        const std::size_t width = isLeadByte(bytes[i]) ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    // A lone lead byte at the very end is cut off: the conversion rejects it.
    return i == start ? limit : i;
}

bool decodePiece(std::string_view piece, std::u16string& out) {
    const int inSize = int(piece.size());
    const int needed =
        MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, piece.data(), inSize, nullptr, 0);
    if (needed <= 0) return false;
    const std::size_t at = out.size();
    out.resize(at + std::size_t(needed));
    const int written = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, piece.data(), inSize,
                                            reinterpret_cast<wchar_t*>(out.data() + at), needed);
    return written == needed;
}

bool encodePiece(std::u16string_view piece, std::string& out) {
    const auto* in = reinterpret_cast<const wchar_t*>(piece.data());
    const int inSize = int(piece.size());
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, in, inSize, nullptr, 0,
                                           nullptr, &usedDefault);
    if (needed <= 0 || usedDefault) return false;
    const std::size_t at = out.size();
    out.resize(at + std::size_t(needed));
    const int written = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, in, inSize,
                                            out.data() + at, needed, nullptr, &usedDefault);
    return written == needed && !usedDefault;
}

}  // namespace

std::optional<std::u16string> fromCp949(std::string_view bytes) {
    if (holdsUndefinedCodes(bytes)) return std::nullopt;
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = pieceEnd(bytes, start);
        if (!decodePiece(bytes.substr(start, end - start), text)) return std::nullopt;
        start = end;
    }
    return text;
}

std::optional<std::string> toCp949(std::u16string_view text) {
    // No character outside the Basic Multilingual Plane has a code, and an
    // unpaired surrogate is no character at all.
    if (std::any_of(text.begin(), text.end(), isSurrogate)) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (std::size_t start = 0; start < text.size(); start += kMaxPiece) {
        if (!encodePiece(text.substr(start, kMaxPiece), bytes)) return std::nullopt;
    }
    // The table maps a few characters to bytes that decode to something else
    // or not at all; only an exact round trip is a code.
    if (fromCp949(bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace tk
