// Forms: load, show, resize and unload order; centring; disabling; the end
// of the program when its last form unloads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "probe_form.h"
#include "toolkit/application.h"
#include "toolkit/paths.h"
#include "toolkit/qt/native.h"

namespace {

using ::testing::ElementsAre;
using tktest::ProbeForm;

// Show runs Design, Form_Load and Form_Resize in that order, and a second Show while shown does
// nothing. Unload runs Form_Unload and stops the timer. The next Show builds everything again, so
// label then points at a new label.
TEST(FormLifecycle, ShowLoadsThenResizesBeforeReturningAndUnloadStartsAfresh) {
    ProbeForm form;
    tk::Label* label = nullptr;
    tk::Timer* timer = nullptr;
    int ticks = 0;
    // The lambda captures by reference and runs inside each Design call, so label and timer always
    // point at the controls of the latest build.
    form.design = [&](ProbeForm& f) {
        label = &f.client().addLabel({10, 10, 100, 20});
        timer = &f.addTimer(5);
        timer->onTick([&] { ++ticks; });
        timer->setEnabled(true);
    };

    EXPECT_FALSE(form.isLoaded());
    form.Show();
    EXPECT_THAT(form.log, ElementsAre("Design", "Form_Load", "Form_Resize"));
    EXPECT_TRUE(form.isVisible());

    form.Show();  // already shown: nothing runs again
    EXPECT_EQ(form.log.size(), 3u);

    label->setCaption(u"changed");
    // Waits up to two seconds for the 5 ms timer to tick, so the check after the unload compares
    // against a timer that really ran.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 2000));
    form.log.clear();
    form.Unload();
    EXPECT_THAT(form.log, ElementsAre("Form_Unload"));
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(form.isVisible());

    const int ticksAtUnload = ticks;
    // 50 ms is ten intervals of the timer, so a timer still running would surely tick.
    QTest::qWait(50);
    EXPECT_EQ(ticks, ticksAtUnload) << "the timer ticked after the unload";

    form.log.clear();
    form.Show();
    EXPECT_THAT(form.log, ElementsAre("Design", "Form_Load", "Form_Resize"));
    EXPECT_EQ(label->caption(), u"") << "the next show must build the form afresh";
    form.Unload();
}

// Setting cancel to a nonzero value refuses the unload, so the form stays loaded and visible. This
// override does not log.
TEST(FormLifecycle, CancelledUnloadKeepsTheForm) {
    struct Stubborn : ProbeForm {
        void Form_Unload(tk::Int16& cancel) override { cancel = -1; }
    } form;
    form.Show();
    form.Unload();
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(form.isVisible());
}

TEST(FormLifecycle, HandlerMayUnloadItsOwnForm) {
    ProbeForm form;
    tk::Label* label = nullptr;
    form.design = [&](ProbeForm& f) {
        label = &f.client().addLabel({0, 0, 50, 50});
        label->onClick([&f] { f.Unload(); });
    };
    form.Show();
    tktest::clickAt(form, {10, 10});
    EXPECT_FALSE(form.isLoaded());
    // The handler ran on the label that Unload took away, so settle lets the deferred deletion
    // finish inside the test.
    tktest::settle();  // the remains are deleted now, after the handler
}

// Qt lets pending events run while it shows a splash window: a timer that
// fell due during a slow Form_Load may unload the form in the middle of Show.
TEST(FormLifecycle, TimerDueWhileShowingMayUnloadTheForm) {
    // Sleeping 30 ms in Form_Load makes the 1 ms timer due before Show finishes. The expected log
    // shows that Form_Resize still comes before Form_Unload.
    struct SlowLoad : ProbeForm {
        void Form_Load() override {
            ProbeForm::Form_Load();
            QTest::qSleep(30);
        }
    } form;
    form.style = tk::FrameStyle::BorderOnly;
    form.design = [](ProbeForm& f) {
        tk::Timer& timer = f.addTimer(1);
        timer.onTick([&f] { f.Unload(); });
        timer.setEnabled(true);
    };
    form.Show();
    tktest::settle();
    EXPECT_FALSE(form.isLoaded());
    EXPECT_THAT(form.log, ElementsAre("Design", "Form_Load", "Form_Resize", "Form_Unload"));
}

// Each row shows a form, sets its enabled state, presses the close box through the native window
// and settles. Only an enabled ToolWindow unloads. The Unload at the end clears every row,
// including those the close box left loaded.
TEST(FormLifecycle, CloseBoxUnloadsOnlyAnEnabledToolWindow) {
    struct Case {
        tk::FrameStyle style;
        bool enabled;
        bool unloads;
    };
    for (const Case& c : {Case{tk::FrameStyle::ToolWindow, true, true},
                          Case{tk::FrameStyle::ToolWindow, false, false},
                          Case{tk::FrameStyle::BorderOnly, true, false}}) {
        ProbeForm form;
        form.style = c.style;
        form.Show();
        form.setEnabled(c.enabled);
        tk::qt::nativeWindow(form)->close();
        tktest::settle();
        EXPECT_EQ(form.isLoaded(), !c.unloads) << int(c.style) << c.enabled;
        form.Unload();
    }
}

struct CentringCase {
    tk::FrameStyle style;
    QSize client;
};

class Centring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(Centring, WindowIsCentredOnThePrimaryScreenFrameIncluded) {
    ProbeForm form;
    form.style = GetParam().style;
    form.size = GetParam().client;
    form.Show();

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Every expected position assumes the 1280 by 1024 screen. The check stops the test on any
    // other screen.
    ASSERT_EQ(screen.size(), QSize(1280, 1024)) << "tests expect the configured offscreen screen";
    const QRect frame = tk::qt::toQRect(form.frameGeometry());
    // A tolerance of one pixel allows for a frame whose odd width or height puts its centre half a
    // pixel off, as with 517 by 413.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << frame.x();
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1) << frame.y();
    EXPECT_EQ(tk::qt::toQRect(form.clientGeometry()).size(), GetParam().client);
    EXPECT_TRUE(frame.contains(tk::qt::toQRect(form.clientGeometry())));
    if (GetParam().style == tk::FrameStyle::BorderOnly) {
        // A BorderOnly frame is exactly one pixel wider than the client area on each side.
        EXPECT_EQ(frame, tk::qt::toQRect(form.clientGeometry()).adjusted(-1, -1, 1, 1));
    }
    form.Unload();
}

INSTANTIATE_TEST_SUITE_P(Sizes, Centring,
                         ::testing::Values(CentringCase{tk::FrameStyle::BorderOnly, {640, 480}},
                                           CentringCase{tk::FrameStyle::ToolWindow, {1024, 768}},
                                           CentringCase{tk::FrameStyle::ToolWindow, {517, 413}}),
                         [](const auto& info) {
                             // Builds the test name from the style and size, for example
                             // "Tool517x413".
                             const CentringCase& c = info.param;
                             return std::string(c.style == tk::FrameStyle::BorderOnly ? "Border"
                                                                                      : "Tool") +
                                    std::to_string(c.client.width()) + "x" +
                                    std::to_string(c.client.height());
                         });

// While the form is disabled, neither a left nor a right click reaches the label's handlers, yet
// the 5 ms timer must tick at least three times. Once the form is enabled again, one click counts
// once.
TEST(FormEnabled, DisabledWindowTakesNoClickButItsTimerTicks) {
    ProbeForm form;
    int clicks = 0;
    int downs = 0;
    int ticks = 0;
    form.design = [&](ProbeForm& f) {
        auto& label = f.client().addLabel({0, 0, 100, 100});
        label.onClick([&] { ++clicks; });
        label.onMouseDown([&](const tk::MouseEvent&) { ++downs; });
        auto& timer = f.addTimer(5);
        timer.onTick([&] { ++ticks; });
        timer.setEnabled(true);
    };
    form.Show();
    form.setEnabled(false);
    EXPECT_FALSE(form.isEnabled());
    tktest::clickAt(form, {50, 50});
    tktest::clickAt(form, {50, 50}, Qt::RightButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(downs, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));

    form.setEnabled(true);
    tktest::clickAt(form, {50, 50});
    EXPECT_EQ(clicks, 1);
    form.Unload();
}

// The 50 by 40 picture covers client pixels 0 to 49 and 0 to 39. The pixel at (50, 40) lies just
// past it and shows the blue back colour. The caption becomes the native window title.
TEST(FormLook, BackgroundPictureIsDrawnAtTheClientTopLeft) {
    ProbeForm form;
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    form.design = [&](ProbeForm& f) {
        f.setBackColor(tk::Color(0, 0, 255));
        f.setPicture(tk::qt::toPicture(picture));
        f.setCaption(u"새싹 점프");
    };
    form.Show();
    const QImage shot = tk::qt::grabImage(form);
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_EQ(shot.pixelColor(49, 39), QColor(10, 200, 30));
    EXPECT_EQ(shot.pixelColor(50, 40), QColor(0, 0, 255));
    EXPECT_EQ(tk::qt::nativeWindow(form)->title(), QStringLiteral("새싹 점프"));
    form.Unload();
}

TEST(FormPicture, APartialPictureIsMadeOnlyWhereTheWindowRepaints) {
    // Each pixel (x, y) gets the colour (x, y, 77), so every pixel is distinct and any misplaced
    // part would fail an equality check.
    QImage picture(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) picture.setPixel(x, y, qRgb(x, y, 77));
    }
    std::vector<QRect> asked;
    ProbeForm form;
    tk::Label* label = nullptr;
    form.design = [&](ProbeForm& f) {
        f.setClientSize(150, 100);
        f.setBackColor(tk::Color(0, 0, 255));
        f.setPicture(tk::PartialPicture{tk::qt::toSize(picture.size()), [&](const tk::Rect& part) {
                                            const QRect r = tk::qt::toQRect(part);
                                            asked.push_back(r);
                                            return tk::qt::toPicture(picture.copy(r));
                                        }});
        label = &f.client().addLabel(tk::Rect(30, 40, 20, 10));
    };
    // The client is 150 by 100 and the picture 120 by 90, so (120, 40) lies beyond the picture.
    // Every part the callback was asked for must lie inside the picture.
    form.Show();
    tktest::settle();
    QImage shot = tk::qt::grabImage(form);
    EXPECT_EQ(shot.pixel(0, 0), picture.pixel(0, 0));
    EXPECT_EQ(shot.pixel(119, 89), picture.pixel(119, 89));
    EXPECT_EQ(shot.pixelColor(120, 40), QColor(0, 0, 255)) << "beyond the picture";
    for (const QRect& r : asked) EXPECT_TRUE(picture.rect().contains(r)) << "asked outside";

    asked.clear();
    // Changing the caption repaints only the label, so every part asked for must lie within its
    // rectangle. Pixel (31, 49) is inside that rectangle and must still show the picture.
    label->setCaption(u"x");
    tktest::settle();
    ASSERT_FALSE(asked.empty());
    for (const QRect& r : asked) {
        EXPECT_TRUE(QRect(30, 40, 20, 10).contains(r)) << "a label's repaint asked for more";
    }
    shot = tk::qt::grabImage(form);
    EXPECT_EQ(shot.pixel(31, 49), picture.pixel(31, 49));
    form.Unload();
}

// The main form is shown before the logo is unloaded, so a loaded form exists throughout the
// switch. exec must return 0 only after main unloads 20 ms later. The guard exits with 7 after
// five seconds, so a hang becomes a failed check.
TEST(ProgramEnd, ExecReturnsWhenTheLastFormUnloadsNotInTheSwitchBetweenTwo) {
    tk::Application& app = *tk::Application::instance();
    ProbeForm logo;
    ProbeForm main;
    logo.Show();
    bool mainUnloaded = false;
    // The logo-to-main switch: show the next form first, then unload.
    QTimer::singleShot(0, [&] {
        main.Show();
        logo.Unload();
        QTimer::singleShot(20, [&] {
            mainUnloaded = true;
            main.Unload();
        });
    });
    // A guard so that a fault ends the loop instead of hanging the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(mainUnloaded) << "exec returned while the main window was still loaded";
}

// One item comes from a zero-length timer and one is queued through invokeMethod. doEvents must
// run both before it returns.
TEST(ProgramEnd, DoEventsRunsQueuedWork) {
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    QMetaObject::invokeMethod(
        qApp, [&] { ++ran; }, Qt::QueuedConnection);
    tk::Application::instance()->doEvents();
    EXPECT_EQ(ran, 2);
}

// In the child process, stderr is fully buffered in a 256-byte buffer, so "pending" stays
// unwritten unless endProgram flushes it. The exit must have code 0, print "pending" and never run
// Form_Unload.
TEST(ProgramEndDeathTest, EndProgramExitsWithZeroFlushingOutputAndRunningNoUnload) {
    EXPECT_EXIT(
        {
            static char buffer[256];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            struct Noisy : ProbeForm {
                void Form_Unload(tk::Int16&) override { std::fputs("unloaded", stderr); }
            };
            static Noisy form;
            form.Show();
            std::fputs("pending", stderr);
            tk::Application::instance()->endProgram();
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr("pending"),
                         ::testing::Not(::testing::HasSubstr("unloaded"))));
}

// The program-form folder has no '/', starts with a backslash and has no trailing one. It must map
// back to the folder Qt reports for the executable.
TEST(Application, AppFolderIsTheExecutableFolderInProgramForm) {
    const tk::Text folder = tk::Application::instance()->appFolder();
    EXPECT_EQ(folder.find(u'/'), tk::Text::npos);
    EXPECT_TRUE(folder.starts_with(u'\\'));
    EXPECT_FALSE(folder.ends_with(u'\\'));
    EXPECT_EQ(tk::nativePathFromProgram(folder).u16string(),
              QCoreApplication::applicationDirPath().toStdU16String());
}

}  // namespace
