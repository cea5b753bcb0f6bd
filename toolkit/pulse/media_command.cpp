/*
 * Parses a text command such as open "a b.wav" alias theme wait into a MediaCommand. The string is
 * first split into words, then the first word picks the verb, the second gives the file or alias,
 * and each later word is a flag. An unknown word, an unmatched quote or a missing name gives no
 * command at all.
 */
#include "toolkit/pulse/media_command.h"

#include <QStringList>

namespace tk {

namespace {

// Splits at blanks; a double-quoted part is one word without its quotes.
std::optional<QStringList> words(const QString& command) {
    QStringList result;
    qsizetype i = 0;
    const qsizetype n = command.size();
    while (i < n) {
        if (command[i].isSpace()) {
            ++i;
            continue;
        }
        if (command[i] == u'"') {
            const qsizetype end = command.indexOf(u'"', i + 1);
            // An opening quote with no closing one makes the whole command unreadable: open "a b
            // fails.
            if (end < 0) return std::nullopt;
            // A quoted part keeps its inner blanks, and "" gives an empty word, which later fails
            // as a name.
            result.append(command.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        qsizetype end = i;
        while (end < n && !command[end].isSpace()) ++end;
        result.append(command.mid(i, end - i));
        i = end;
    }
    return result;
}

bool is(const QString& word, QLatin1StringView keyword) {
    return word.compare(keyword, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<MediaCommand> parseMediaCommand(const QString& command) {
    const auto parts = words(command);
    if (!parts || parts->size() < 2) return std::nullopt;
    const QStringList& w = *parts;

    MediaCommand result;
    if (is(w[0], QLatin1StringView("open"))) {
        result.verb = MediaCommand::Verb::Open;
        result.file = w[1];
        // The lowered file name is the default alias, and a later alias flag replaces it; aliases
        // are lowered so that lookups ignore case.
        result.alias = w[1].toLower();
    } else if (is(w[0], QLatin1StringView("play"))) {
        result.verb = MediaCommand::Verb::Play;
    } else if (is(w[0], QLatin1StringView("stop"))) {
        result.verb = MediaCommand::Verb::Stop;
    } else if (is(w[0], QLatin1StringView("close"))) {
        result.verb = MediaCommand::Verb::Close;
    } else {
        return std::nullopt;
    }
    if (result.verb != MediaCommand::Verb::Open) {
        if (w[1].isEmpty()) return std::nullopt;
        result.alias = w[1].toLower();
    }
    // Catches an open whose file word was empty.
    if (result.alias.isEmpty()) return std::nullopt;

    // A flag is taken only where it suits the verb: repeat only with play, alias only with open.
    for (qsizetype i = 2; i < w.size(); ++i) {
        if (is(w[i], QLatin1StringView("wait"))) {
            result.wait = true;
        } else if (is(w[i], QLatin1StringView("notify"))) {
            // No callback window is ever given; nothing to notify.
        } else if (is(w[i], QLatin1StringView("repeat")) &&
                   result.verb == MediaCommand::Verb::Play) {
            result.repeat = true;
        } else if (is(w[i], QLatin1StringView("alias")) &&
                   result.verb == MediaCommand::Verb::Open && i + 1 < w.size() &&
                   !w[i + 1].isEmpty()) {
            // The pre-increment steps past the alias's value, so it is not read as a flag.
            result.alias = w[++i].toLower();
        } else {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace tk
