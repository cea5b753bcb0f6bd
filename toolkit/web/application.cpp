// The program's loop on the page: events come from the page's queue
// (js/page.js) and run on the program's own stack, which waits for the page
// between them; a handler may wait too (a dialog, the storage) and the page
// goes on meanwhile.
#include "toolkit/application.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "toolkit/backend.h"
#include "toolkit/paths.h"
#include "toolkit/text.h"
#include "toolkit/typeface.h"
#include "toolkit/web/native.h"

namespace tk {

namespace {

Application* gInstance = nullptr;

// The kinds of event the page posts, in the order of page.js's kinds.
enum EventKind {
    kNone,
    kDown,
    kUp,
    kDoubleClick,
    kMove,
    kKey,
    kDrop,
    kGeometry,
    kTimer,
    kClick,
    kPaste,
    kDialog,
};

// Each EM_JS body below only calls the page's half (js/page.js): the
// formatter takes these bodies for C++ and would split JavaScript's ===.

// The next queued event: its kind, with its numbers in fields (window or
// control or timer, button or value, x, y, shift, key) and its text kept
// for takeEventText.
EM_JS(int, sky_take_event, (int* fields), { return Module.sky.takeEvent(fields); });

EM_JS(char*, sky_event_text, (), { return allocateUTF8(Module.sky.eventText || ""); });

EM_ASYNC_JS(void, sky_wait, (int ms), { await Module.sky.wait(ms); });
EM_ASYNC_JS(void, sky_turn, (), { await Module.sky.turn(); });

EM_JS(double, sky_dpr, (), { return Module.sky.dpr(); });
EM_JS(int, sky_page_width, (), { return Module.sky.pageWidth(); });
EM_JS(int, sky_page_height, (), { return Module.sky.pageHeight(); });
EM_JS(void, sky_set_cursor, (int win, int hand), { Module.sky.setCursor(win, hand); });
EM_JS(void, sky_document, (const char* path), {
    if (Module.sky.onDocument) Module.sky.onDocument(UTF8ToString(path));
});
EM_JS(void, sky_register_font, (const char* path, const char* families),
      { Module.sky.registerFont(UTF8ToString(path), JSON.parse(UTF8ToString(families))); });
EM_JS(void, sky_ended, (), { Module.sky.ended(); });
EM_JS(void, sky_report_error, (const char* what),
      { console.error("skyjump: " + UTF8ToString(what)); });

Text eventText() {
    char* text = sky_event_text();
    Text out = fromUtf8(text);
    std::free(text);
    return out;
}

std::vector<std::filesystem::path> pathsOf(const Text& lines) {
    std::vector<std::filesystem::path> paths;
    std::size_t start = 0;
    while (start <= lines.size()) {
        const std::size_t end = std::min(lines.find(u'\n', start), lines.size());
        if (end > start) paths.emplace_back(toUtf8(lines.substr(start, end - start)));
        start = end + 1;
    }
    return paths;
}

web::WebWindow* windowOf(int id) {
    const auto& windows = web::state().windows;
    const auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second;
}

void handle(int kind, const int* f) {
    auto& s = web::state();
    const Point at{f[2], f[3]};
    switch (kind) {
        case kDown:
            if (auto* w = windowOf(f[0]); w && w->isEnabled())
                w->events().mouseDown(f[1], at, f[4]);
            break;
        case kUp:
            if (auto* w = windowOf(f[0])) w->events().mouseUp(f[1], at);
            break;
        case kDoubleClick:
            if (auto* w = windowOf(f[0]); w && w->isEnabled()) w->events().mouseDoubleClick();
            break;
        case kMove:
            if (auto* w = windowOf(f[0])) {
                sky_set_cursor(w->id(), w->events().cursorAt(at).isArrow() ? 0 : 1);
            }
            break;
        case kKey:
            if (auto* w = windowOf(f[0]); w && w->isEnabled()) w->events().keyDown(Key(f[5]));
            break;
        case kDrop:
            if (auto* w = windowOf(f[0]); w && w->isEnabled()) {
                w->events().filesDropped(pathsOf(eventText()));
            }
            break;
        case kGeometry: {
            // Every window lays itself out again at the page's new scale.
            std::vector<web::WebWindow*> windows;
            for (auto& [id, w] : s.windows) windows.push_back(w);
            for (auto* w : windows) {
                if (windowOf(w->id()) == w) w->events().geometryChanged();
            }
            break;
        }
        case kTimer:
            if (const auto it = s.timers.find(f[0]); it != s.timers.end()) it->second->fire();
            break;
        case kClick:
            if (const auto it = s.controls.find(f[0]); it != s.controls.end())
                it->second->clicked();
            break;
        case kPaste:
            if (const auto it = s.controls.find(f[0]); it != s.controls.end()) {
                it->second->pasted(eventText());
            }
            break;
        case kDialog:
            if (const auto it = s.dialogsClosed.find(f[0]); it != s.dialogsClosed.end()) {
                const auto closed = std::move(it->second);
                s.dialogAnswers[f[0]] = {f[1], eventText()};
                s.dialogsClosed.erase(it);
                if (closed) closed();
            }
            break;
        default:
            break;
    }
}

}  // namespace

namespace web {

Application::Native& state() {
    if (!gInstance) throw RuntimeError("No application");
    return gInstance->native();
}

int newId() { return state().nextId++; }

Size pageDesign() {
    const Size seen = state().pageDesign;
    const Size largest = gInstance->largestWindowSize();
    return largest.width * largest.height > seen.width * seen.height ? largest : seen;
}

double pageScale() {
    const Size design = pageDesign();
    const double dpr = sky_dpr();
    if (design.width <= 0 || design.height <= 0) return dpr;
    const double fit = std::min(double(sky_page_width()) / design.width,
                                double(sky_page_height()) / design.height);
    return dpr * std::max(fit, 0.25);
}

void runEvents(int waitMs) {
    auto& s = state();
    ++s.loopDepth;
    if (waitMs == 0) {
        sky_turn();
    } else {
        sky_wait(waitMs);
    }
    int fields[6] = {};
    while (!s.ended) {
        const int kind = sky_take_event(fields);
        if (kind == kNone) break;
        handle(kind, fields);
        if (s.loopDepth == 1) s.remains.clear();
    }
    if (s.loopDepth == 1) s.remains.clear();
    --s.loopDepth;
    deliverDownloads();
    // The page's address and downloads follow the lesson in play.
    if (Application* app = Application::instance(); app && app->documentFile() != s.toldDocument) {
        s.toldDocument = app->documentFile();
        sky_document(s.toldDocument.c_str());
    }
    std::vector<WebWindow*> windows;
    for (auto& [id, w] : s.windows) windows.push_back(w);
    for (WebWindow* w : windows) {
        if (windowOf(w->id()) == w) w->flushPaints();
    }
}

void runUntil(const std::function<bool()>& done) {
    while (!done() && !state().ended) runEvents(-1);
}

}  // namespace web

Application::Application(int& argc, char** argv) : native_(std::make_unique<Native>()) {
    for (int i = 1; i < argc; ++i) native_->arguments.push_back(fromUtf8(argv[i]));
    gInstance = this;
}

Application::~Application() {
    native_->remains.clear();
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::instance() { return gInstance; }

// The page's files put the program's own beside it in /app.
Text Application::appFolder() const { return u"\\app"; }

std::vector<Text> Application::arguments() const { return native_->arguments; }

int Application::exec() {
    while (native_->loadedForms > 0 && !native_->ended) web::runEvents(-1);
    sky_ended();
    return 0;
}

void Application::doEvents() { web::runEvents(0); }

void Application::endProgram() {
    native_->ended = true;
    sky_ended();
    emscripten_force_exit(0);
    std::abort();
}

std::vector<Text> Application::registerFont(const Text& programPath) {
    const std::filesystem::path file = nativePathFromProgram(programPath);
    std::vector<Text> families = fonts().addFile(file);
    std::string names = "[";
    for (const Text& f : families) {
        native_->registeredFamilies.push_back(f);
        if (names.size() > 1) names += ",";
        names += web::jsonString(f);
    }
    // The page's own boxes and buttons draw with the same files.
    if (!families.empty()) sky_register_font(file.c_str(), (names + "]").c_str());
    return families;
}

// The page has no fonts of the system's to draw with: the program's own
// files stand in for any face.
std::vector<Text> Application::installedGothics() const { return native_->registeredFamilies; }

void Application::setDefaultFont(const Font& font) { native_->defaultFont = font; }

Font Application::defaultFont() const { return native_->defaultFont; }

void Application::setFaceRule(const Text& face, const FaceRule& rule) {
    native_->faceRules[face] = rule;
}

const Application::FaceRule* Application::faceRule(const Text& face) const {
    const auto it = native_->faceRules.find(face);
    return it == native_->faceRules.end() ? nullptr : &it->second;
}

void Application::formLoaded(Form*) { ++native_->loadedForms; }

void Application::formUnloaded(Form*) {
    native_->loadedForms = std::max(0, native_->loadedForms - 1);
}

int Application::loadedFormCount() const { return native_->loadedForms; }

}  // namespace tk

namespace tk::backend {

void releaseLater(std::shared_ptr<void> remains) {
    web::state().remains.push_back(std::move(remains));
}

void reportHandlerError(const char* what) { sky_report_error(what ? what : "error"); }

std::vector<std::filesystem::path> systemFontFiles(const Text&) { return {}; }

}  // namespace tk::backend
