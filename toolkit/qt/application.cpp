#include "toolkit/application.h"

#include <malloc.h>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QRawFont>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "toolkit/paths.h"
#include "toolkit/qt/desktop_session.h"
#include "toolkit/qt/native.h"
#include "toolkit/typeface.h"

namespace tk {

namespace {

constexpr int kLargeBlockBytes = 256 * 1024;

Application* gInstance = nullptr;

// Installed Korean gothic families (fonts-nanum), best first.
const std::vector<Text> kInstalledGothics = {u"NanumGothic", u"NanumBarunGothic", u"NanumSquare"};

}  // namespace

struct Application::Native {
    std::unique_ptr<QApplication> app;
    QTranslator translator;
    std::map<Text, FaceRule> faceRules;
    Font defaultFont;
    std::map<QString, int> registeredWeights;  // family -> weight of its registered file
    int loadedForms = 0;
    bool running = false;  // inside exec()

    void applySubstitutions(const Text& face) {
        // Also for fonts made without resolveFont, e.g. QFont("굴림").
        const QString name = qt::toQString(face);
        QFont::removeSubstitutions(name);
        auto it = faceRules.find(face);
        if (it == faceRules.end()) return;
        QFont::insertSubstitutions(
            name, qt::toQStringList(it->second.families) + qt::toQStringList(it->second.fallbacks));
    }
};

Application::Application(int& argc, char** argv) : native_(std::make_unique<Native>()) {
    // X11 where an X server answers, and the running input method: both are
    // read once, when the application object is made.
    qt::applySessionSettings();
    native_->app = std::make_unique<QApplication>(argc, argv);
    // Qt's own texts (the message box's button, a text box's menu) in Korean,
    // like every text of the game, whatever the system's language.
    if (native_->translator.load(QLocale(QLocale::Korean), QStringLiteral("qtbase"),
                                 QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&native_->translator);
    }
    // Pictures, decoders and font files each take a block of their own that
    // goes back to the system when freed. Left to itself, the allocator
    // raises this limit after the first large block is freed and keeps
    // later ones in its heap, where freed pictures stay resident.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    gInstance = this;
    // Forms decide when the program ends, not the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::instance() { return gInstance; }

Text Application::appFolder() const {
    return appFolderFromNative(QCoreApplication::applicationDirPath().toStdU16String());
}

std::vector<Text> Application::arguments() const {
    std::vector<Text> out;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) out.push_back(all[i].toStdU16String());
    return out;
}

int Application::exec() {
    native_->running = true;
    const int status = QApplication::exec();
    native_->running = false;
    return status;
}

void Application::doEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::endProgram() {
    std::fflush(nullptr);
    std::_Exit(0);
}

std::vector<Text> Application::registerFont(const Text& programPath) {
    const QString native = QString::fromStdString(nativePathFromProgram(programPath).string());
    if (!QFileInfo(native).isFile()) return {};
    // The toolkit draws its own texts from the file; the line edits and
    // buttons, Qt's own, find it through Qt's font database.
    fonts().addFile(nativePathFromProgram(programPath));
    const int id = QFontDatabase::addApplicationFont(native);
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // A file of one weight (a bold face under a family that is also installed
    // in regular) is meant in that weight.
    const QRawFont raw(native, 12);
    for (const QString& family : families) {
        if (raw.isValid()) native_->registeredWeights[family] = raw.weight();
    }
    return qt::toTexts(families);
}

std::vector<Text> Application::installedGothics() const { return kInstalledGothics; }

void Application::setDefaultFont(const Font& font) {
    native_->defaultFont = font;
    QApplication::setFont(qt::resolveFont(font));
}

Font Application::defaultFont() const { return native_->defaultFont; }

void Application::setFaceRule(const Text& face, const FaceRule& rule) {
    native_->faceRules[face] = rule;
    native_->applySubstitutions(face);
}

const Application::FaceRule* Application::faceRule(const Text& face) const {
    auto it = native_->faceRules.find(face);
    return it == native_->faceRules.end() ? nullptr : &it->second;
}

void Application::formLoaded(Form*) { ++native_->loadedForms; }

void Application::formUnloaded(Form*) {
    if (native_->loadedForms > 0) --native_->loadedForms;
    if (native_->loadedForms == 0 && native_->running) QCoreApplication::exit(0);
}

int Application::loadedFormCount() const { return native_->loadedForms; }

namespace qt {

QFont resolveFont(const Font& font) {
    const QString face = toQString(font.face);
    Application* app = Application::instance();
    if (!app) {
        QFont result(face);
        result.setPointSizeF(font.pointSize);
        result.setBold(font.bold);
        return result;
    }
    QFont result;
    result.setFamily(face);
    bool forceBold = false;
    if (const Application::FaceRule* rule = app->faceRule(font.face)) {
        const QStringList available = QFontDatabase::families();
        auto pick = [&](const std::vector<Text>& list) -> QString {
            for (const Text& family : list) {
                const QString name = toQString(family);
                if (available.contains(name)) return name;
            }
            return {};
        };
        QString family = QFontDatabase::hasFamily(face) ? face : pick(rule->families);
        if (!family.isEmpty()) {
            const auto& weights = app->native().registeredWeights;
            auto weight = weights.find(family);
            if (weight != weights.end()) result.setWeight(QFont::Weight(weight->second));
        } else {
            family = pick(rule->fallbacks);
            forceBold = !family.isEmpty() && rule->boldFallback;
        }
        if (!family.isEmpty()) result.setFamilies({family});
    }
    result.setPointSizeF(font.pointSize);
    if (font.bold || forceBold) result.setBold(true);
    return result;
}

}  // namespace qt

}  // namespace tk
