/*
 * Sorts the arguments: each exact match of the full-screen option sets the flag, and every other
 * argument is kept, in order, as a stage file.
 */
#include "app/command_line.h"

namespace app {

CommandLine parseCommandLine(const std::vector<std::u16string>& arguments) {
    CommandLine out;
    for (const std::u16string& argument : arguments) {
        if (argument == kFullScreenOption) {
            out.fullScreen = true;
        } else {
            out.stageFiles.push_back(argument);
        }
    }
    return out;
}

}  // namespace app
