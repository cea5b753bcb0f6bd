/*
 * Converts between this system's paths and the game's UTF-16 names with "\" separators. On Windows
 * the path's own UTF-16 text is used once "/" is turned into "\". Elsewhere the text goes through
 * UTF-8 and the separators are swapped.
 */
#include "toolkit/paths.h"

#include <algorithm>

#ifndef _WIN32
#include "toolkit/text.h"
#endif

namespace tk {

namespace {
constexpr char16_t kProgramSeparator = u'\\';
#ifndef _WIN32
constexpr char16_t kNativeSeparator = u'/';
#endif
}  // namespace

std::u16string programPathFromNative(const std::filesystem::path& nativePath) {
#ifdef _WIN32
    // Already UTF-16 with "\" separators; a "/" the system also takes becomes "\".
    std::filesystem::path preferred = nativePath;
    preferred.make_preferred();
    const std::wstring& native = preferred.native();
    // wchar_t holds UTF-16 units on Windows, so the units are copied across one for one.
    return std::u16string(native.begin(), native.end());
#else
    std::u16string result = fromUtf8(nativePath.native());
    std::replace(result.begin(), result.end(), kNativeSeparator, kProgramSeparator);
    return result;
#endif
}

std::filesystem::path nativePathFromProgram(std::u16string_view programPath) {
#ifdef _WIN32
    // Doubled separators are harmless there, and a leading pair names a network share.
    return std::filesystem::path(std::wstring(programPath.begin(), programPath.end()));
#else
    std::u16string result;
    result.reserve(programPath.size());
    for (char16_t c : programPath) {
        if (c == kProgramSeparator) {
            // Skipping a separator that follows another collapses runs, so "\a\\b" becomes "/a/b".
            if (result.empty() || result.back() != kNativeSeparator) result += kNativeSeparator;
        } else {
            result += c;
        }
    }
    return std::filesystem::path(toUtf8(result));
#endif
}

std::u16string appFolderFromNative(const std::filesystem::path& nativeDir) {
    std::u16string folder = programPathFromNative(nativeDir);
    // A root folder ("/" here, "C:\" on Windows) keeps its separator.
    const std::size_t rootLength =
        std::max<std::size_t>(1, programPathFromNative(nativeDir.root_path()).size());
    while (folder.size() > rootLength && folder.back() == kProgramSeparator) folder.pop_back();
    // An empty path gives "\".
    if (folder.empty()) folder = kProgramSeparator;
    return folder;
}

std::u16string withTrailingSeparator(std::u16string_view programFolder) {
    std::u16string result(programFolder);
    // An empty folder gives "\" alone.
    if (result.empty() || result.back() != kProgramSeparator) result += kProgramSeparator;
    return result;
}

}  // namespace tk
