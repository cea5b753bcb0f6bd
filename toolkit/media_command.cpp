/*
 * Turns a media command string into a MediaCommand, or no value. words() splits the string at
 * Unicode blanks and keeps a double-quoted run as one word. parseMediaCommand reads the verb from
 * the first word and the file or alias from the second, then accepts trailing keywords in any
 * order. An unclosed quote, an unknown word or an empty alias rejects the whole command.
 */
#include "toolkit/media_command.h"

#include <vector>

namespace tk {

namespace {

// Unicode's white space: any of them separates words, as in typed commands.
bool isBlank(char16_t c) {
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == u'\u0085' || c == u'\u00a0' ||
           c == u'\u1680' || (c >= u'\u2000' && c <= u'\u200a') || c == u'\u2028' ||
           c == u'\u2029' || c == u'\u202f' || c == u'\u205f' || c == u'\u3000';
}

// Aliases and file names compare without regard to the case of ASCII letters.
std::u16string lowered(std::u16string_view word) {
    std::u16string result(word);
    for (char16_t& c : result) {
        // Only ASCII letters are shifted, so other letters keep their case and a compare stays
        // case-sensitive for them.
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    }
    return result;
}

// Splits at blanks; a double-quoted part is one word without its quotes.
std::optional<std::vector<std::u16string_view>> words(std::u16string_view command) {
    std::vector<std::u16string_view> result;
    std::size_t i = 0;
    const std::size_t n = command.size();
    while (i < n) {
        if (isBlank(command[i])) {
            ++i;
            continue;
        }
        if (command[i] == u'"') {
            const std::size_t end = command.find(u'"', i + 1);
            // An unclosed quote rejects the command rather than running the word to the end.
            if (end == std::u16string_view::npos) return std::nullopt;
            // A quoted empty word ("") gives an empty view, which the alias checks below reject.
            result.push_back(command.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < n && !isBlank(command[end])) ++end;
        result.push_back(command.substr(i, end - i));
        i = end;
    }
    return result;
}

bool is(std::u16string_view word, std::u16string_view keyword) { return lowered(word) == keyword; }

}  // namespace

std::optional<MediaCommand> parseMediaCommand(std::u16string_view command) {
    const auto parts = words(command);
    // With fewer than two words there is no file or alias to act on.
    if (!parts || parts->size() < 2) return std::nullopt;
    const std::vector<std::u16string_view>& w = *parts;

    MediaCommand result;
    if (is(w[0], u"open")) {
        result.verb = MediaCommand::Verb::Open;
        result.file = w[1];
        // Without an alias keyword the alias is the lowered file name, so open "Tune.MID" is later
        // addressed as tune.mid.
        result.alias = lowered(w[1]);
    } else if (is(w[0], u"play")) {
        result.verb = MediaCommand::Verb::Play;
    } else if (is(w[0], u"stop")) {
        result.verb = MediaCommand::Verb::Stop;
    } else if (is(w[0], u"close")) {
        result.verb = MediaCommand::Verb::Close;
    } else {
        return std::nullopt;
    }
    if (result.verb != MediaCommand::Verb::Open) {
        if (w[1].empty()) return std::nullopt;
        result.alias = lowered(w[1]);
    }
    if (result.alias.empty()) return std::nullopt;

    // A repeated keyword is accepted again; wait is taken with any verb.
    for (std::size_t i = 2; i < w.size(); ++i) {
        if (is(w[i], u"wait")) {
            result.wait = true;
        } else if (is(w[i], u"notify")) {
            // No callback window is ever given; nothing to notify.
        } else if (is(w[i], u"repeat") && result.verb == MediaCommand::Verb::Play) {
            result.repeat = true;
        } else if (is(w[i], u"alias") && result.verb == MediaCommand::Verb::Open &&
                   i + 1 < w.size() && !w[i + 1].empty()) {
            // ++i takes the name as well; alias after any verb but open rejects the command.
            result.alias = lowered(w[++i]);
        } else {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace tk
