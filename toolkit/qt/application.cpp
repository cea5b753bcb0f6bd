#include "toolkit/application.h"

#include <malloc.h>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>
#include <cstdio>
#include <cstdlib>

#include "toolkit/paths.h"

namespace tk {

namespace {

constexpr int kLargeBlockBytes = 256 * 1024;

Application* gInstance = nullptr;

// Installed Korean gothic families (fonts-nanum), best first.
const QStringList kInstalledGothics = {QStringLiteral("NanumGothic"),
                                       QStringLiteral("NanumBarunGothic"),
                                       QStringLiteral("NanumSquare")};

bool hasHangul(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Korean);
}

}  // namespace

Application::Application(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)) {
    // Pictures, decoders and font files each take a block of their own that
    // goes back to the system when freed. Left to itself, the allocator
    // raises this limit after the first large block is freed and keeps
    // later ones in its heap, where freed pictures stay resident.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    gInstance = this;
    // Forms decide when the program ends, not the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);

    setFaceRule(QString::fromUtf16(kMainFace), FaceRule{{}, kInstalledGothics, true});
    setFaceRule(QString::fromUtf16(kEditorFace), FaceRule{{}, kInstalledGothics, false});
    // The windows' default font, as on the Korean systems the game was made for.
    QApplication::setFont(resolveFont(Font{QString::fromUtf16(kEditorFace), 9.0, false}));
}

Application::~Application() {
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::instance() { return gInstance; }

QString Application::appFolder() const {
    return appFolderFromNative(QCoreApplication::applicationDirPath());
}

int Application::exec() {
    running_ = true;
    const int status = QApplication::exec();
    running_ = false;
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

QStringList Application::registerFont(const QString& programPath) {
    const QString native = nativePathFromProgram(programPath);
    if (!QFileInfo(native).isFile()) return {};
    const int id = QFontDatabase::addApplicationFont(native);
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // A file of one weight (a bold face under a family that is also installed
    // in regular) is meant in that weight.
    const QRawFont raw(native, 12);
    for (const QString& family : families) {
        if (raw.isValid()) registeredWeights_[family] = raw.weight();
    }
    const QString mainFace = QString::fromUtf16(kMainFace);
    FaceRule& rule = faceRules_[mainFace];
    for (const QString& family : families) {
        if (family == mainFace || rule.families.contains(family) || !hasHangul(family)) continue;
        rule.families.append(family);
    }
    applySubstitutions(mainFace);
    return families;
}

void Application::setFaceRule(const QString& face, const FaceRule& rule) {
    faceRules_[face] = rule;
    applySubstitutions(face);
}

const Application::FaceRule* Application::faceRule(const QString& face) const {
    auto it = faceRules_.find(face);
    return it == faceRules_.end() ? nullptr : &it->second;
}

void Application::applySubstitutions(const QString& face) {
    // Also for fonts made without resolveFont, e.g. QFont("굴림").
    const FaceRule* rule = faceRule(face);
    QFont::removeSubstitutions(face);
    if (rule) QFont::insertSubstitutions(face, rule->families + rule->fallbacks);
}

QFont Application::resolveFont(const Font& font) const {
    QFont result;
    result.setFamily(font.face);
    bool forceBold = false;
    if (const FaceRule* rule = faceRule(font.face)) {
        const QStringList available = QFontDatabase::families();
        auto pick = [&](const QStringList& list) -> QString {
            for (const QString& family : list) {
                if (available.contains(family)) return family;
            }
            return {};
        };
        QString family = QFontDatabase::hasFamily(font.face) ? font.face : pick(rule->families);
        if (!family.isEmpty()) {
            auto weight = registeredWeights_.find(family);
            if (weight != registeredWeights_.end()) result.setWeight(QFont::Weight(weight->second));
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

void Application::formLoaded(Form*) { ++loadedForms_; }

void Application::formUnloaded(Form*) {
    if (loadedForms_ > 0) --loadedForms_;
    if (loadedForms_ == 0 && running_) QCoreApplication::exit(0);
}

int Application::loadedFormCount() const { return loadedForms_; }

QFont resolveFont(const Font& font) {
    if (Application* app = Application::instance()) return app->resolveFont(font);
    QFont result(font.face);
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    return result;
}

}  // namespace tk
