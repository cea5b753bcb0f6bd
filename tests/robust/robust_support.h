#pragma once
// What the robustness tests share: a guard that stops a hung case, clicks
// through a window's own hit-testing, and the application folder's files.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "app/program.h"
#include "tests/scripted_dialogs.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/paths.h"
#include "toolkit/qt/native.h"
#include "toolkit/sound.h"

namespace robust {

// The toolkit's texts as Qt strings, for comparing and printing.
inline QString q(const std::u16string& text) { return tk::qt::toQString(text); }

// A program whose application folder is folder, with its stage file there.
inline std::unique_ptr<app::Program> makeProgram(tk::SoundSystem& sound, const QString& folder) {
    const tk::Text appFolder = tk::appFolderFromNative(folder.toStdU16String());
    auto program = std::make_unique<app::Program>(*tk::Application::instance(), sound, appFolder,
                                                  app::defaultStageFile(appFolder));
    testsupport::answerDialogsAtOnce(*program);
    return program;
}

// Ends the whole test program when a case runs longer than its limit: a hang
// must fail the run, not stall it until the CI's own timeout.
class HangGuard {
  public:
    HangGuard(std::string what, std::chrono::seconds limit)
        : what_(std::move(what)), thread_([this, limit] { watch(limit); }) {}
    ~HangGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

  private:
    void watch(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, limit, [this] { return done_; })) return;
        std::fprintf(stderr, "HANG: %s did not finish within %lld s\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};

// A press and release at a point of a form's client area, delivered to the
// window so that its own hit-testing picks the control.
inline void click(tk::Form& form, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = tk::qt::nativeWindow(form);
    const QPoint local =
        window->mapFromGlobal(tk::qt::toQRect(form.clientGeometry()).topLeft() + at);
    QTest::mouseClick(window, button, Qt::NoModifier, local);
}

// The files the program reads from its application folder.
inline const QStringList kSoundFiles = {"box.wav", "applous.WAV", "jump.wav", "next.wav",
                                        "oop.wav"};
inline const QString kTuneFile = QStringLiteral("bg.mp3");
inline const QStringList kFontFiles = {"h2gtre.ttf", "HMFMPYUN.TTF"};
inline const QString kStageFile = QStringLiteral("FF.wpx");

// Copies the sounds, the tune and the fonts from the build's application
// folder and the first stage file from the sources into folder.
inline void copyAppFiles(const QString& folder) {
    for (const QString& name : kSoundFiles + QStringList{kTuneFile} + kFontFiles) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SKYJUMP_APP_DIR "/") + name, folder + "/" + name))
            << name.toStdString();
    }
    ASSERT_TRUE(QFile::copy(QStringLiteral(SKYJUMP_STAGE_FILE), folder + "/" + kStageFile));
    // Copies of read-only sources would be read-only too; the editor must be able to save.
    QFile(folder + "/" + kStageFile)
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first count lines of stage file bytes, cut as a line ends there: at CR,
// with a LF right after it part of that end; a lone LF stays in the line.
inline QList<QByteArray> stageLines(const QByteArray& bytes, int count) {
    QList<QByteArray> lines;
    qsizetype at = 0;
    while (lines.size() < count && at < bytes.size()) {
        const qsizetype cr = bytes.indexOf('\r', at);
        if (cr < 0) {
            lines.append(bytes.mid(at));
            break;
        }
        lines.append(bytes.mid(at, cr - at));
        at = cr + 1;
        if (at < bytes.size() && bytes.at(at) == '\n') ++at;
    }
    while (lines.size() < count) lines.append(QByteArray());
    return lines;
}

}  // namespace robust
