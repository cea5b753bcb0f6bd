#pragma once
// The program object: owns the platform's application, registers fonts, lets
// pending events run, ends the program, and ends it too when its last form
// unloads.

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "toolkit/font.h"
#include "toolkit/types.h"

namespace tk {

class Form;
class FontLibrary;
struct TextStyle;

class Application {
  public:
    // Creates the platform's application; argc and argv must outlive this object.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running program's object, or nullptr when there is none.
    static Application* instance();

    // The folder of the executable in program form: "\" separators, no
    // trailing "\" except at the root folder.
    Text appFolder() const;

    // The command line's arguments after the program's name, as the user
    // gave them (on Windows from the wide command line, so Korean file names
    // survive whatever the system's code page).
    std::vector<Text> arguments() const;

    // Runs the event loop until the program ends; returns its exit status.
    int exec();

    // Lets pending events run: queued ticks, clicks and repaints are handled
    // before this returns.
    void doEvents();

    // Stops at once with exit status 0: no further event, no unload handler.
    [[noreturn]] void endProgram();

    // Registers a font file named in program form ("\" separators). Returns
    // the families it holds, drawn in the weight of their file; empty when
    // the file is missing or unusable.
    std::vector<Text> registerFont(const Text& programPath);

    // The Korean gothic families this system has installed, best first: what
    // a program's face rules fall back on.
    std::vector<Text> installedGothics() const;

    // The font of controls given none of their own.
    void setDefaultFont(const Font& font);
    Font defaultFont() const;

    // The families a designed face resolves to where the system lacks the
    // face itself, first available wins. None is built in; setting a rule
    // replaces the face's rule.
    struct FaceRule {
        std::vector<Text> families;   // preferred, used as they are
        std::vector<Text> fallbacks;  // installed Korean fonts
        bool boldFallback = false;    // draw a fallback family in bold
    };
    void setFaceRule(const Text& face, const FaceRule& rule);
    const FaceRule* faceRule(const Text& face) const;

    // The fonts the toolkit draws its texts with: the registered files, and
    // the system's files for the families the face rules name.
    FontLibrary& fonts();
    // The faces a designed font is drawn with at pixelSize device pixels.
    TextStyle textStyle(const Font& font, double pixelSize);

    // The document the program shows now (its lesson file): where a
    // platform shows or shares the document (a page's address), it follows.
    void setDocumentFile(const std::filesystem::path& file) { documentFile_ = file; }
    const std::filesystem::path& documentFile() const { return documentFile_; }

    // The client size of the largest window the program will show. Where all
    // windows share one scale (a page), the first one is laid out at it
    // already, rather than again when the largest one opens.
    void setLargestWindowSize(Size size) { largestWindowSize_ = size; }
    Size largestWindowSize() const { return largestWindowSize_; }

    // Loaded-form accounting, called by Form: when the count drops to zero
    // inside exec(), exec() returns 0.
    void formLoaded(Form* form);
    void formUnloaded(Form* form);
    int loadedFormCount() const;

    // The platform's part, for the platform code.
    struct Native;
    Native& native() const { return *native_; }

  private:
    std::unique_ptr<Native> native_;
    std::shared_ptr<FontLibrary> fonts_;
    std::set<Text> familiesLookedUp_;
    std::filesystem::path documentFile_;
    Size largestWindowSize_;
};

}  // namespace tk
