#pragma once
// How the system's font list names its files: the value names under the
// Fonts key, such as "굴림 & 굴림체 & 돋움 & 돋움체 (TrueType)" or
// "Malgun Gothic Bold (TrueType)", against a family a form asks for. Plain
// text work, kept apart from the registry so it can be tested.

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/types.h"

namespace tk::win32 {

// The Korean faces' names in the system's two languages: Korean Windows
// lists its fonts by the first, the others by the second.
inline constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 6>
    kKoreanFaceNames{{
        {u"굴림", u"Gulim"},
        {u"굴림체", u"GulimChe"},
        {u"돋움", u"Dotum"},
        {u"돋움체", u"DotumChe"},
        {u"맑은 고딕", u"Malgun Gothic"},
        {u"HY견고딕", u"HYGothic-Extra"},
    }};

// The family and its name in the other language, where it has one.
inline std::vector<Text> familyNames(const Text& family) {
    std::vector<Text> names{family};
    for (const auto& [korean, english] : kKoreanFaceNames) {
        if (family == korean) names.emplace_back(english);
        if (family == english) names.emplace_back(korean);
    }
    return names;
}

namespace detail {

inline bool sameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A face of the family: the family itself, or it with a style after it.
inline bool isFaceOf(std::u16string_view face, std::u16string_view family) {
    static constexpr std::u16string_view kStyles[] = {u"Regular", u"Bold", u"Italic",
                                                      u"Bold Italic"};
    if (sameIgnoringAsciiCase(face, family)) return true;
    if (face.size() <= family.size() + 1 || face[family.size()] != u' ') return false;
    if (!sameIgnoringAsciiCase(face.substr(0, family.size()), family)) return false;
    const std::u16string_view style = face.substr(family.size() + 1);
    for (std::u16string_view s : kStyles) {
        if (sameIgnoringAsciiCase(style, s)) return true;
    }
    return false;
}

}  // namespace detail

// Whether a value name of the system's font list names a face of family:
// the kind in brackets at its end left out, the faces of a collection
// split at " & ".
inline bool namesFamily(std::u16string_view valueName, std::u16string_view family) {
    if (family.empty()) return false;
    if (valueName.ends_with(u")")) {
        const std::size_t open = valueName.rfind(u" (");
        if (open != std::u16string_view::npos) valueName = valueName.substr(0, open);
    }
    constexpr std::u16string_view kSeparator = u" & ";
    for (;;) {
        const std::size_t at = valueName.find(kSeparator);
        if (detail::isFaceOf(valueName.substr(0, at), family)) return true;
        if (at == std::u16string_view::npos) return false;
        valueName.remove_prefix(at + kSeparator.size());
    }
}

}  // namespace tk::win32
