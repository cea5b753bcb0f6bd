// Message boxes, menus and file choosers on the page: HTML over the forms
// (js/page.js), answered through the page's queue while the program's loop
// goes on.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "toolkit/file_dialog.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"
#include "toolkit/web/native.h"

namespace tk {

namespace {

// Each dialog carries a token. Its answer comes back through the page's queue as a dialog event
// under that token.
EM_JS(void, sky_show_message, (int token, const char* title, const char* text),
      { Module.sky.showMessage(token, UTF8ToString(title), UTF8ToString(text)); });
EM_JS(void, sky_show_menu, (int token, int win, const char* items),
      { Module.sky.showMenu(token, win, JSON.parse(UTF8ToString(items))); });
EM_JS(void, sky_choose_file, (int token, const char* accept),
      { Module.sky.chooseFile(token, UTF8ToString(accept)); });
EM_JS(void, sky_download, (const char* path, const char* name),
      { Module.sky.download(UTF8ToString(path), UTF8ToString(name)); });

// Returns 0 when the form has no native window yet. Otherwise it assumes the form's native object
// is a WebWindow.
int windowIdOf(Form& owner) {
    auto* window = static_cast<web::WebWindow*>(owner.native());
    return window ? window->id() : 0;
}

// Opens a dialog by open(token) and waits for its answer.
std::pair<int, Text> answerOf(const std::function<void(int)>& open) {
    auto& s = web::state();
    const int token = web::newId();
    // An empty closure marks the token as open. The loop's dialog case records an answer only for
    // a token it finds here, so this entry must exist before open runs.
    s.dialogsClosed[token] = {};
    open(token);
    // Other events, timers included, are handled while this waits, so a handler may run inside
    // this call.
    web::runUntil([&] { return s.dialogAnswers.count(token) != 0; });
    auto answer = s.dialogAnswers[token];
    // The answer is erased once copied, so every answered dialog leaves nothing behind.
    s.dialogAnswers.erase(token);
    return answer;
}

}  // namespace

// Returns at once without waiting. When the message closes, the closure drops the answer the loop
// stored, since nobody reads it, then runs closed.
void showMessage(Form&, const Text& title, const Text& text, std::function<void()> closed) {
    auto& s = web::state();
    const int token = web::newId();
    s.dialogsClosed[token] = [token, closed = std::move(closed)] {
        web::state().dialogAnswers.erase(token);
        if (closed) closed();
    };
    sky_show_message(token, toUtf8(title).c_str(), toUtf8(text).c_str());
}

std::optional<int> showPopupMenu(Form& owner, const std::vector<MenuItem>& items) {
    // Builds a JSON array with one object per item, for example
    // [{"caption":"Open","shortcut":"","enabled":true,"checked":false}].
    std::string json = "[";
    for (const MenuItem& item : items) {
        if (json.size() > 1) json += ",";
        json += "{\"caption\":" + web::jsonString(item.caption) +
                ",\"shortcut\":" + web::jsonString(item.shortcut) +
                ",\"enabled\":" + (item.enabled ? "true" : "false") +
                ",\"checked\":" + (item.checked ? "true" : "false") + "}";
    }
    json += "]";
    const int win = windowIdOf(owner);
    const auto [value, text] =
        answerOf([&](int token) { sky_show_menu(token, win, json.c_str()); });
    // Any answer outside 0 to size−1, such as a negative value, means no item was chosen.
    if (value < 0 || value >= int(items.size())) return std::nullopt;
    return value;
}

std::optional<std::filesystem::path> chooseFileToOpen(Form&, const Text&,
                                                      const std::vector<FileFilter>& filters) {
    // The browser's chooser takes extensions: "*.wpx" offers ".wpx".
    std::string accept;
    for (const FileFilter& filter : filters) {
        for (const Text& pattern : filter.patterns) {
            // Patterns shorter than three characters or not starting with "*." are skipped. For
            // example, {"*.wpx", "*.txt", "*"} gives ".wpx,.txt".
            if (pattern.size() < 3 || pattern.substr(0, 2) != u"*.") continue;
            if (!accept.empty()) accept += ",";
            accept += toUtf8(pattern.substr(1));
        }
    }
    const auto [value, path] = answerOf([&](int token) { sky_choose_file(token, accept.c_str()); });
    // An answer of zero or less, or an empty path, means nothing was chosen.
    if (value <= 0 || path.empty()) return std::nullopt;
    return std::filesystem::path(toUtf8(path));
}

namespace web {
std::string jsonString(const Text& text) {
    std::string out = "\"";
    for (const char c : toUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[(c >> 4) & 0xf];
            out += kHex[c & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A file is handed over only once it exists as a regular file. Entries not yet written stay queued
// for a later turn of the loop.
void deliverDownloads() {
    auto& files = state().downloads;
    for (auto it = files.begin(); it != files.end();) {
        std::error_code error;
        if (std::filesystem::is_regular_file(it->first, error)) {
            sky_download(it->first.c_str(), it->second.c_str());
            // The in-memory copy is removed after it is handed over, and any error from the
            // removal is ignored.
            std::filesystem::remove(it->first, error);
            it = files.erase(it);
        } else {
            ++it;
        }
    }
}
}  // namespace web

// The page saves by downloading: the program writes to a name of its own,
// which goes to the browser's downloads once written.
std::optional<std::filesystem::path> chooseFileToSave(Form&, const Text&,
                                                      const std::filesystem::path& suggested,
                                                      const std::vector<FileFilter>&) {
    // Returns a path at once without asking the user. For example, a suggested "work/b.wpx" gives
    // "/downloads/b.wpx", offered as "b.wpx"; an empty filename gives "lesson".
    const std::filesystem::path folder = "/downloads";
    std::error_code error;
    // A failure here is not reported.
    std::filesystem::create_directories(folder, error);
    const std::string name =
        suggested.filename().empty() ? "lesson" : suggested.filename().string();
    const std::filesystem::path file = folder / name;
    web::state().downloads.emplace_back(file, name);
    return file;
}

}  // namespace tk
