#pragma once
// The program object: owns the Qt application, registers fonts, lets pending
// events run, ends the program, and ends it too when its last form unloads.

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "toolkit/font.h"

class QApplication;

namespace tk {

class Form;

class Application {
  public:
    // Creates the Qt application; argc and argv must outlive this object.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running program's object, or nullptr when there is none.
    static Application* instance();

    // The folder of the executable in program form: "\" separators, no
    // trailing "\" except at the root folder.
    QString appFolder() const;

    // Runs the event loop until the program ends; returns its exit status.
    int exec();

    // Lets pending events run: queued ticks, clicks and repaints are handled
    // before this returns.
    void doEvents();

    // Stops at once with exit status 0: no further event, no unload handler.
    [[noreturn]] void endProgram();

    // Registers a font file named in program form ("\" separators). Returns
    // the families it holds; empty when the file is missing or unusable.
    // Registered families that have Hangul become the first substitutes of
    // the main window's face kMainFace, drawn in the weight of their file.
    QStringList registerFont(const QString& programPath);

    // The families a designed face resolves to, first available wins. Built
    // in: kMainFace -> registered families, then NanumGothic bold;
    // kEditorFace -> NanumGothic. Setting a rule replaces it.
    struct FaceRule {
        QStringList families;       // preferred, used as they are
        QStringList fallbacks;      // installed Korean fonts
        bool boldFallback = false;  // draw a fallback family in bold
    };
    void setFaceRule(const QString& face, const FaceRule& rule);
    const FaceRule* faceRule(const QString& face) const;
    QFont resolveFont(const Font& font) const;

    // Loaded-form accounting, called by Form: when the count drops to zero
    // inside exec(), exec() returns 0.
    void formLoaded(Form* form);
    void formUnloaded(Form* form);
    int loadedFormCount() const;

  private:
    void applySubstitutions(const QString& face);

    std::unique_ptr<QApplication> app_;
    std::map<QString, FaceRule> faceRules_;
    std::map<QString, int> registeredWeights_;  // family -> weight of its registered file
    int loadedForms_ = 0;
    bool running_ = false;  // inside exec()
};

}  // namespace tk
