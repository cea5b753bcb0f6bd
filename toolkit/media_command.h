#pragma once
// The media command strings of the tune, parsed into commands:
//   open "<file>" [alias <name>] [wait]
//   play <alias> [repeat] [wait]
//   stop <alias> [wait]
//   close <alias> [wait]
// Keywords and aliases are case-insensitive; blanks around words do not count.

#include <optional>
#include <string>
#include <string_view>

namespace tk {

struct MediaCommand {
    enum class Verb { Open, Play, Stop, Close };
    Verb verb = Verb::Open;
    std::u16string file;   // open only, in program form as sent
    std::u16string alias;  // lower case; for open without alias, the file name
    bool wait = false;
    bool repeat = false;  // play only
};

// The command, or nothing when it is not one of the four forms above.
std::optional<MediaCommand> parseMediaCommand(std::u16string_view command);

}  // namespace tk
