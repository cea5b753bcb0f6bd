#pragma once
// The files the game reads from its application folder, and whether the
// folder holds none of them: the program then runs alone, as when it is
// started from inside a zip archive, which the system unpacks without the
// files beside it.

#include <array>
#include <filesystem>
#include <functional>
#include <string_view>

#include "data/stage_file.h"
#include "toolkit/types.h"

namespace app {

inline constexpr char16_t kMainFontFile[] = u"h2gtre.ttf";
inline constexpr char16_t kSecondFontFile[] = u"HMFMPYUN.TTF";

// Every file the game reads beside itself: the stage file, the two fonts,
// the effects and the tune.
inline constexpr std::array<std::u16string_view, 9> kGameFiles = {
    stagefile::kStageFileName,
    kMainFontFile,
    kSecondFontFile,
    u"box.wav",
    u"applous.WAV",
    u"jump.wav",
    u"next.wav",
    u"oop.wav",
    u"bg.mp3",
};

// Whether something is at a name; the default looks for a readable file.
using FileLookup = std::function<bool(const std::filesystem::path& file)>;
bool isReadableFile(const std::filesystem::path& file);

// Whether none of the game's files is in appFolder (program form, "\"
// separators). A folder missing only some of them is not: missing sounds
// are silent and missing fonts are substituted, as always.
bool allGameFilesMissing(const tk::Text& appFolder, const FileLookup& exists = isReadableFile);

// The message shown instead of the game then, after which the program ends.
// Its lines are broken here: a message box may break Hangul anywhere.
inline constexpr char16_t kMissingFilesText[] =
    u"게임에 필요한 파일이 없습니다.\n"
    u"(FF.wpx, 글꼴, 소리 파일이 프로그램과 같은 폴더에 있어야 합니다.)\n\n"
    u"압축 파일 안에서 바로 실행하면 이렇게 됩니다.\n"
    u"먼저 폴더 전체를 압축 풀기 한 다음,\n"
    u"풀린 폴더에서 게임을 실행하세요.";

}  // namespace app
