#include "toolkit/application.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/backend.h"
#include "toolkit/null/native.h"
#include "toolkit/paths.h"
#include "toolkit/text.h"
#include "toolkit/typeface.h"

namespace tk {

namespace {

Application* gInstance = nullptr;

}  // namespace

namespace null {

Application::Native& state() {
    if (!gInstance) throw RuntimeError("No application");
    return gInstance->native();
}

Dialogs& dialogs() { return state().dialogs; }

namespace {

// Lets go of unloaded forms and shows what their windows asked to repaint.
void settle(Application::Native& s) {
    s.remains.clear();
    for (NullWindow* w : s.windows) w->flushPaints();
}

}  // namespace

void advance(std::chrono::milliseconds time) {
    Application::Native& s = state();
    const auto end = s.now + time;
    for (;;) {
        settle(s);
        // The timer due first, the earliest started first among equals.
        Timer::Native* next = nullptr;
        for (Timer::Native* t : s.timers) {
            if (t->running && t->due <= end && (!next || t->due < next->due)) next = t;
        }
        if (!next || s.ended) break;
        s.now = next->due;
        next->due += next->interval;
        next->fire();
    }
    if (!s.ended) s.now = end;
    settle(s);
}

}  // namespace null

Application::Application(int& argc, char** argv) : native_(std::make_unique<Native>()) {
    for (int i = 1; i < argc; ++i) native_->arguments.push_back(fromUtf8(argv[i]));
    // The program's folder, from the name it was started by.
    if (argc > 0) {
        std::error_code error;
        const auto program = std::filesystem::absolute(argv[0], error);
        if (!error) native_->appFolder = appFolderFromNative(program.parent_path().u16string());
    }
    gInstance = this;
}

Application::~Application() {
    native_->remains.clear();
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::instance() { return gInstance; }

Text Application::appFolder() const { return native_->appFolder; }

std::vector<Text> Application::arguments() const { return native_->arguments; }

int Application::exec() {
    native_->running = true;
    // No one types or clicks here: the forms' timers alone move the program,
    // until the last form unloads or nothing is left to happen.
    while (native_->loadedForms > 0 && !native_->ended) {
        const bool ticking = std::any_of(native_->timers.begin(), native_->timers.end(),
                                         [](const Timer::Native* t) { return t->running; });
        if (!ticking) break;
        null::advance(std::chrono::milliseconds(1));
    }
    native_->running = false;
    return 0;
}

void Application::doEvents() {
    native_->remains.clear();
    for (null::NullWindow* w : native_->windows) w->flushPaints();
}

void Application::endProgram() {
    native_->ended = true;
    std::exit(0);
}

std::vector<Text> Application::registerFont(const Text& programPath) {
    return fonts().addFile(nativePathFromProgram(programPath));
}

std::vector<Text> Application::installedGothics() const {
    // The Korean gothics of fonts-nanum, which the tests' machines have.
    return {u"NanumGothic", u"NanumBarunGothic", u"NanumSquare"};
}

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
