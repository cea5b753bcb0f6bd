#pragma once
// The program's command line: the option that opens the game full screen,
// and the rest, a stage file to play.

#include <string>
#include <vector>

namespace app {

inline constexpr char16_t kFullScreenOption[] = u"--fullscreen";

struct CommandLine {
    bool fullScreen = false;
    std::vector<std::u16string> stageFiles;  // the arguments that are no option
};

CommandLine parseCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace app
