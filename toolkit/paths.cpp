#include "toolkit/paths.h"

namespace tk {

namespace {
constexpr QChar kProgramSeparator = u'\\';
constexpr QChar kNativeSeparator = u'/';
}  // namespace

QString programPathFromNative(const QString& nativePath) {
    QString result = nativePath;
    result.replace(kNativeSeparator, kProgramSeparator);
    return result;
}

QString nativePathFromProgram(const QString& programPath) {
    QString result;
    result.reserve(programPath.size());
    for (QChar c : programPath) {
        if (c == kProgramSeparator) {
            if (!result.endsWith(kNativeSeparator)) result += kNativeSeparator;
        } else {
            result += c;
        }
    }
    return result;
}

QString appFolderFromNative(const QString& nativeDir) {
    QString folder = programPathFromNative(nativeDir);
    while (folder.size() > 1 && folder.endsWith(kProgramSeparator)) folder.chop(1);
    if (folder.isEmpty()) folder = kProgramSeparator;
    return folder;
}

QString withTrailingSeparator(const QString& programFolder) {
    if (programFolder.endsWith(kProgramSeparator)) return programFolder;
    return programFolder + kProgramSeparator;
}

}  // namespace tk
