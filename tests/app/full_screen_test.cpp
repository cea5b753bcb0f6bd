// The main window full screen on screens of several sizes, through real
// mouse and key events on its window: where every hot spot is, what the
// bands take, what the screen shows; and a round played with a presenter's
// keys alone, framed and full screen.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <set>

#include "app/command_line.h"
#include "app/next_step.h"
#include "app_fixture.h"
#include "assets/pictures.h"
#include "toolkit/letterbox.h"
#include "toolkit/scaler.h"

namespace apptest {
namespace {

using tk::Letterbox;
using tk::qt::nativeWidget;
using tk::qt::nativeWindow;

// One parameter of the FullScreen suite: name becomes the instance's suffix through the naming
// lambda of INSTANTIATE_TEST_SUITE_P and the file name of a saved shot, while size picks the
// screen in SetUp.
struct ScreenCase {
    const char* name;
    QSize size;
};

// The screens the offscreen configuration of these tests lays side by side.
const ScreenCase kScreens[] = {
    {"hd_1920x1080", {1920, 1080}},
    {"wxga_1280x800", {1280, 800}},
    {"uhd_3840x2160", {3840, 2160}},
    {"xga_1024x768", {1024, 768}},
};

// Matches on the exact size of the screen's geometry, so two screens of one size give the first in
// QGuiApplication's list, and a size absent from the configuration gives null, which SetUp turns
// into a failed assertion.
QScreen* screenOfSize(QSize size) {
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->geometry().size() == size) return s;
    }
    return nullptr;
}

// The first and last screen pixels (window coordinates) that show a client
// pixel of r: the scaled rectangle.
QRect scaledRect(const Letterbox& box, const QRect& r) {
    // Rather than multiplying r by a factor, the scan asks the letterbox itself which client pixel
    // each screen pixel shows, so the edges follow whatever rounding toClient uses; with a factor
    // near 1.4 one client column spans one or two screen columns, and the result holds every one
    // of them.
    const tk::Rect picture = box.picture();
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    // Columns are mapped along the picture's top row only and rows along its left column only,
    // reading x from the first mapping and y from the second.
    for (int x = picture.left(); x < picture.left() + picture.width(); ++x) {
        const int cx = box.toClient({x, picture.top()})->x;
        if (cx >= r.left() && cx <= r.right()) left = std::min(left, x), right = std::max(right, x);
    }
    for (int y = picture.top(); y < picture.top() + picture.height(); ++y) {
        const int cy = box.toClient({picture.left(), y})->y;
        if (cy >= r.top() && cy <= r.bottom()) top = std::min(top, y), bottom = std::max(bottom, y);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Each instance puts the main window full screen on one screen of kScreens and keeps the letterbox
// of the fixed client size into that screen's size, through which the tests turn client rectangles
// into window pixels and back.
class FullScreen : public AppTest, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    // The window is given the screen and moved inside its geometry before going full screen, so
    // the full-screen window covers that screen rather than another one laid beside it.
    void SetUp() override {
        AppTest::SetUp();
        screen = screenOfSize(GetParam().size);
        ASSERT_NE(screen, nullptr) << "the offscreen configuration lacks this screen";
        window()->setScreen(screen);
        window()->move(screen->geometry().topLeft() + QPoint(10, 10));
        main().setFullScreen(true);
        // qWaitFor keeps processing events until the geometry matches; reading it once, straight
        // after setFullScreen, could see the framed size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window()->geometry() == screen->geometry(); }))
            << "full screen covers " << window()->geometry().width() << " x "
            << window()->geometry().height();
        // Built only after the wait, from the screen's size, so it is the same letterbox the
        // window uses to map the mouse.
        box = Letterbox({app::FrmMain::kClientWidth, app::FrmMain::kClientHeight},
                        tk::qt::toSize(screen->size()));
    }

    QWidget* window() { return nativeWidget(main()); }

    // The control a press at a pixel of the window reaches, or null: the
    // window's pixel mapped to the client as the window maps the mouse.
    const tk::Control* pressAt(QPoint at) {
        // A pixel in a band has no client pixel, so toClient gives nothing and the press reaches
        // no control without asking controlAt.
        const auto client = box.toClient(tk::qt::toPoint(at));
        return client ? main().controlAt(*client) : nullptr;
    }

    // Twelve named controls followed by the ten stage boxes, 22 pointers in all.
    std::vector<const tk::Control*> allControls() {
        const auto& c = controls();
        std::vector<const tk::Control*> out{c.Label1,   c.Label2,   c.Label3,   c.Label6,
                                            c.Label7,   c.Label9,   c.Label10,  c.Label_End,
                                            c.Pic_Main, c.Pic_Hint, c.Pic_Good, c.Pic_Score};
        for (int i = 0; i < 10; ++i) out.push_back(&c.GBox[i]);
        return out;
    }

    // What the window shows: its own paint, as its backing store gets it.
    QImage onScreen() {
        // Pending events go first so a paint queued by the last click or tick is in the grab;
        // converting to RGB32 lets pixels compare with qRgb values without an alpha channel.
        QCoreApplication::processEvents();
        return window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The screen shows the client area scaled into the letterbox, black around it.
    void expectScreenShowsClient() {
        // The client is grabbed at its own resolution; when SKYJUMP_SHOTS is set, it names the
        // folder that both images are saved to.
        const QImage client = tk::qt::grabImage(main()).convertToFormat(QImage::Format_RGB32);
        const QImage shown = onScreen();
        if (qEnvironmentVariableIsSet("SKYJUMP_SHOTS")) {
            shown.save(qEnvironmentVariable("SKYJUMP_SHOTS") + "/" + GetParam().name + ".png");
            client.save(qEnvironmentVariable("SKYJUMP_SHOTS") + "/client.png");
        }
        // Every pixel read below indexes shown by screen coordinates, so its size must be the
        // screen's.
        ASSERT_EQ(shown.size(), screen->size());
        const QRect picture = tk::qt::toQRect(box.picture());
        // Probes the screen's two corners and the pixels just left and right of the picture at its
        // middle height; on a 1024x768 screen the picture is the whole screen, so the corners lie
        // inside it and the side probes fall off the image, and all four are skipped.
        for (const QPoint band : {QPoint(0, 0), QPoint(shown.width() - 1, shown.height() - 1),
                                  QPoint(picture.left() - 1, picture.center().y()),
                                  QPoint(picture.right() + 1, picture.center().y())}) {
            if (picture.contains(band) || !shown.rect().contains(band)) continue;
            EXPECT_EQ(shown.pixel(band), qRgb(0, 0, 0))
                << "band at " << band.x() << "," << band.y();
        }
        // The pictures are scaled smoothly as the toolkit's scaler does, while
        // texts, borders and shapes are drawn at the screen's own resolution:
        // those edges differ from a scaled copy, so a few samples may differ.
        const tk::Picture want = tk::scaled(tk::qt::toPicture(client), box.picture().size());
        // Every third pixel in each direction, about a ninth of the picture.
        constexpr int kStep = 3;
        constexpr int kCloseEnough = 12;
        double total = 0;
        int worst = 0, far = 0, samples = 0;
        for (int y = 0; y < picture.height(); y += kStep) {
            for (int x = 0; x < picture.width(); x += kStep) {
                const QRgb w = want.pixel(x, y);
                const QRgb got = shown.pixel(picture.left() + x, picture.top() + y);
                // The error is the largest of the three channel differences, from 0 to 255.
                const int error =
                    std::max({std::abs(qRed(w) - qRed(got)), std::abs(qGreen(w) - qGreen(got)),
                              std::abs(qBlue(w) - qBlue(got))});
                worst = std::max(worst, error);
                if (error > kCloseEnough) ++far;
                total += error;
                ++samples;
            }
        }
        // Only a factor of 1 asks for an exact match; otherwise the mean error must stay under 3.5
        // and fewer than 6 % of samples may differ by more than 12.
        if (box.unscaled()) {
            EXPECT_EQ(worst, 0) << "a factor of 1 shows the client pixel for pixel";
        } else {
            EXPECT_LT(total / samples, 3.5);
            EXPECT_LT(double(far) / samples, 0.06) << far << " of " << samples << " samples";
        }
    }

    QScreen* screen = nullptr;
    Letterbox box;
};

// Each of five hot spots and ten stage boxes must take a press at the four corners and the centre
// of its scaled rectangle, and give up one pixel past its left, top, right and bottom edge.
TEST_P(FullScreen, EveryHotSpotAndStageBoxTakesClicksAtItsScaledCornersAndCentre) {
    struct Spot {
        QString name;
        const tk::Control* control;
    };
    std::vector<Spot> spots{{"Label3", controls().Label3},
                            {"Label6", controls().Label6},
                            {"Label1", controls().Label1},
                            {"Label2", controls().Label2},
                            {"Label_End", controls().Label_End}};
    for (int i = 0; i < 10; ++i) spots.push_back({QString("GBox(%1)").arg(i), &controls().GBox[i]});

    for (const Spot& spot : spots) {
        // scaledRect holds every window pixel that shows the control, so a pixel one step outside
        // shows a neighbouring client pixel.
        const QRect scaled = scaledRect(box, tk::qt::toQRect(spot.control->rect()));
        for (const QPoint at : {scaled.topLeft(), scaled.topRight(), scaled.bottomLeft(),
                                scaled.bottomRight(), scaled.center()}) {
            EXPECT_EQ(pressAt(at), spot.control)
                << qPrintable(spot.name) << " at " << at.x() << "," << at.y();
        }
        // One pixel outside it the next control (or none) takes the click.
        for (const QPoint at :
             {scaled.topLeft() - QPoint(1, 0), scaled.topLeft() - QPoint(0, 1),
              scaled.bottomRight() + QPoint(1, 0), scaled.bottomRight() + QPoint(0, 1)}) {
            EXPECT_NE(pressAt(at), spot.control)
                << qPrintable(spot.name) << " outside at " << at.x() << "," << at.y();
        }
    }
}

// A press in any band reaches no control, and the game stays ready.
TEST_P(FullScreen, TheBandsTakeNoClicks) {
    const QRect picture = tk::qt::toQRect(box.picture());
    const QRect whole = window()->rect();
    // On the 1024x768 screen the picture is the whole window and the test is skipped.
    if (picture == whole)
        GTEST_SKIP() << "the picture fills this screen: a screen of the window's own size has "
                        "no bands, so this case of the screen table has nothing to click";
    // (QTest reads the point 0, 0 as the window's centre.)
    std::vector<QPoint> bands{whole.topLeft() + QPoint(0, 1), whole.bottomRight(),
                              whole.bottomLeft(), whole.topRight()};
    // Side bands exist only when the picture starts right of the window's left edge, top and
    // bottom bands only when it starts below the top; probes are added just outside the picture in
    // those bands.
    if (picture.left() > 0) {
        bands.push_back({picture.left() - 1, picture.center().y()});
        bands.push_back({picture.right() + 1, picture.top()});
    }
    if (picture.top() > 0) {
        bands.push_back({picture.center().x(), picture.top() - 1});
        bands.push_back({picture.left(), picture.bottom() + 1});
    }
    for (const QPoint at : bands) {
        // A window corner can lie inside the picture when only one pair of bands exists, and such
        // probes are passed over.
        if (picture.contains(at)) continue;
        EXPECT_EQ(pressAt(at), nullptr) << " band at " << at.x() << "," << at.y();
    }
    EXPECT_EQ(q(state().GameMode), "ready");
}

// Real clicks at scaled centres drive a round: START sets run, six ticks move the runner, Label1
// shows the answer panel, and a click on START's place then closes that panel and leaves score;
// after each step the screen must still show the client scaled.
TEST_P(FullScreen, ClicksPlayAsInTheWindowAndTheScreenShowsTheClientScaled) {
    expectScreenShowsClient();
    const auto centreOf = [&](const tk::Control* c) {
        return scaledRect(box, tk::qt::toQRect(c->rect())).center();
    };
    // QTest takes the point in window coordinates, which here are screen pixels of the letterbox.
    QTest::mouseClick(nativeWindow(main()), Qt::LeftButton, {}, centreOf(controls().Label3));
    EXPECT_EQ(q(state().GameMode), "run");
    for (int i = 0; i < 6; ++i) tick();
    expectScreenShowsClient();  // the runner's moves reach the screen
    QTest::mouseClick(nativeWindow(main()), Qt::LeftButton, {}, centreOf(controls().Label1));
    EXPECT_TRUE(controls().Pic_Good->visible());
    expectScreenShowsClient();
    // The answer panel covers START and takes the click itself.
    QTest::mouseClick(nativeWindow(main()), Qt::LeftButton, {}, centreOf(controls().Label3));
    EXPECT_FALSE(controls().Pic_Good->visible());
    EXPECT_EQ(q(state().GameMode), "score");
    expectScreenShowsClient();
}

TEST_P(FullScreen, ThePointerIsTheHandScaledWithThePicture) {
    // The hand's size at client resolution, the size the pointer must keep when unscaled.
    const QSize hand = tk::qt::toQSize(assets::handCursorBitmap().size());
    const QPoint at = scaledRect(box, tk::qt::toQRect(controls().Label3->rect())).center();
    QTest::mouseMove(nativeWindow(main()), at);
    const QCursor pointer = window()->cursor();
    if (box.unscaled()) {
        EXPECT_EQ(pointer.bitmap().size(), hand);
    } else {
        // Scaled, both sides and the hot spot's x of 6 are rounded products of the factor: a
        // factor of 1.25 gives a hot spot x of lround(7.5), which is 8, with y staying 0.
        const QSize want(int(std::lround(hand.width() * box.factor())),
                         int(std::lround(hand.height() * box.factor())));
        EXPECT_EQ(pointer.pixmap().size(), want);
        EXPECT_EQ(pointer.hotSpot(), QPoint(int(std::lround(tk::Point{6, 0}.x * box.factor())), 0));
    }
    // Over the play field, where no hot spot is, the ordinary pointer.
    const QPoint field = scaledRect(box, QRect(300, 300, 1, 1)).center();
    QTest::mouseMove(nativeWindow(main()), field);
    EXPECT_EQ(window()->cursor().shape(), Qt::ArrowCursor);
}

// A right click on stage box 2 opens the editor framed, inside the same screen and centred on it
// to within two pixels, and disables the main window until the editor is unloaded.
TEST_P(FullScreen, TheEditorOpensAtItsSizeCentredOnTheSameScreenAndTheMainWindowTakesNoClicks) {
    const QPoint stage = scaledRect(box, tk::qt::toQRect(controls().GBox[2].rect())).center();
    QTest::mouseClick(nativeWindow(main()), Qt::RightButton, {}, stage);
    ASSERT_TRUE(input().isVisible());
    EXPECT_FALSE(main().isEnabled());
    EXPECT_FALSE(input().isFullScreen());
    const QRect editor = tk::qt::toQRect(input().frameGeometry());
    EXPECT_TRUE(screen->geometry().contains(editor));
    EXPECT_LE((editor.center() - screen->geometry().center()).manhattanLength(), 2);
    // Behind the editor, the main window takes no click.
    QTest::mouseClick(nativeWindow(main()), Qt::LeftButton, {},
                      scaledRect(box, tk::qt::toQRect(controls().Label3->rect())).center());
    // The left click on START behind the editor left the game ready.
    EXPECT_EQ(q(state().GameMode), "ready");
    // Closed, the editor leaves the main window taking clicks again: the right
    // button's release, which the disabled window never saw, holds nothing.
    input().Unload();
    ASSERT_TRUE(main().isEnabled());
    QTest::mouseClick(nativeWindow(main()), Qt::LeftButton, {},
                      scaledRect(box, tk::qt::toQRect(controls().Label3->rect())).center());
    EXPECT_EQ(q(state().GameMode), "run");
}

// Escape only leaves full screen and F11 toggles it both ways; framed, the window returns to 1024
// x 768 with a client width of 1024.
TEST_P(FullScreen, EscLeavesAndF11EntersAgain) {
    QTest::keyClick(nativeWindow(main()), Qt::Key_Escape);
    EXPECT_FALSE(main().isFullScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->size() == QSize(1024, 768); }));
    EXPECT_EQ(main().clientGeometry().width(), 1024);
    QTest::keyClick(nativeWindow(main()), Qt::Key_F11);
    EXPECT_TRUE(main().isFullScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->geometry() == screen->geometry(); }));
    expectScreenShowsClient();
    QTest::keyClick(nativeWindow(main()), Qt::Key_F11);
    EXPECT_FALSE(main().isFullScreen());
}

// Each instance is named after its screen, such as Screens/FullScreen.X/hd_1920x1080.
INSTANTIATE_TEST_SUITE_P(Screens, FullScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A round with a presenter's keys ---

struct KeyStep {
    // The message a failed check prints.
    const char* what;
    Qt::Key key;
    // Ticks run after the key, before the checks; zero checks the key's own effect at once.
    int ticksAfter;
    QString mode;  // GameMode after the step
    bool hint;     // hint panel shown after it
};

// The runner is four ticks from its start under the only apple's column.
const KeyStep kRound[] = {
    {"Space starts", Qt::Key_Space, 4, "run", false},
    {"Left is no step", Qt::Key_Left, 0, "run", false},
    {"Right jumps and catches", Qt::Key_Right, 30, "hint", true},
    {"PageUp is no step", Qt::Key_PageUp, 0, "hint", true},
    {"Page Down closes the hint", Qt::Key_PageDown, 0, "ready", false},
    {"Enter starts again", Qt::Key_Return, 4, "run", false},
    {"keypad Enter jumps at the taken apple", Qt::Key_Enter, 30, "play", false},
    {"a letter is no step", Qt::Key_A, 0, "play", false},
    {"Space restarts after the flight", Qt::Key_Space, 0, "run", false},
};

// Runs every test framed (false) and full screen (true); SetUp moves all apples out of the
// runner's way and then puts one of them where the runner reaches it.
class KeyRound : public AppTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        if (GetParam()) main().setFullScreen(true);
        // Apple i goes to x = 50 + 54 * (i + 2): apple 0 at 158, the start of column 2.
        for (int i = 0; i < engine::kAppleCount; ++i) {
            auto& apple = state().Apples[i];
            apple.X = 50 + 54 * (i + 2);  // columns 2..9, out of the runner's way
            apple.Y = 40;
            apple.Taken = 0;
        }
        // 104 is 50 + 54 * 1, column 1, so apple 3 alone lies in the runner's path.
        state().Apples[3].X = 104;  // column 1, above the runner after four ticks
    }
    void key(Qt::Key k) { QTest::keyClick(nativeWindow(main()), k); }
    // A click on a client pixel, wherever the window shows it.
    void clickClient(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // Full screen, the click goes to the window pixel at the centre of the client pixel: with
        // a picture 2048 wide at left 0, client x 10 gives int(10.5 * 2), which is 21.
        const QWidget* window = nativeWidget(main());
        const Letterbox box({1024, 768}, tk::qt::toSize(window->size()));
        const QRect picture =
            main().isFullScreen() ? tk::qt::toQRect(box.picture()) : QRect(0, 0, 1024, 768);
        const QPoint screen(picture.left() + int((at.x() + 0.5) * picture.width() / 1024),
                            picture.top() + int((at.y() + 0.5) * picture.height() / 768));
        // Framed, the client point is offset by the client area's origin and mapped from global
        // into the native window's coordinates.
        QTest::mouseClick(
            nativeWindow(main()), button, Qt::NoModifier,
            main().isFullScreen()
                ? screen
                : window->mapFromGlobal(tk::qt::toQRect(main().clientGeometry()).topLeft() + at));
    }
};

// Each step sends one key, runs its ticks, then checks the mode and the hint panel; no key of the
// round may change the window's full-screen state.
TEST_P(KeyRound, KeysAlonePlayARound) {
    for (const KeyStep& step : kRound) {
        key(step.key);
        for (int i = 0; i < step.ticksAfter; ++i) tick();
        EXPECT_EQ(q(state().GameMode), step.mode) << step.what;
        EXPECT_EQ(controls().Pic_Hint->visible(), step.hint) << step.what;
    }
    EXPECT_EQ(main().isFullScreen(), GetParam());
}

// The answer panel covers START, so Space, Right and PageDown leave the mode score, keep the panel
// and send no sound command; Return closes the panel, still with no sound command.
TEST_P(KeyRound, AKeyDoesNothingWhereAPanelCoversItsHotSpotButEnterClosesThePanel) {
    clickClient(kShowAnswer);
    ASSERT_TRUE(controls().Pic_Good->visible());
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_Right, Qt::Key_PageDown}) key(k);
    EXPECT_EQ(q(state().GameMode), "score") << "START under the answer panel ran";
    EXPECT_TRUE(controls().Pic_Good->visible());
    EXPECT_TRUE(sound.commands.isEmpty()) << "the tune started";
    key(Qt::Key_Return);
    EXPECT_FALSE(controls().Pic_Good->visible());
    EXPECT_TRUE(sound.commands.isEmpty()) << "the tune started";
}

TEST_P(KeyRound, TheMainWindowTakesNoKeysWhileTheEditorIsOpen) {
    // A right click on stage box 4 opens the editor, which disables the main window.
    clickClient(stageBox(4), Qt::RightButton);
    ASSERT_TRUE(input().isVisible());
    ASSERT_FALSE(main().isEnabled());
    // F11 and Escape are among the ignored keys, so the full-screen state stays the parameter's.
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_Right, Qt::Key_F11, Qt::Key_Escape}) key(k);
    EXPECT_EQ(q(state().GameMode), "ready");
    EXPECT_EQ(main().isFullScreen(), GetParam());
}

// Separate instantiations give the framed and full-screen runs their own prefixes.
INSTANTIATE_TEST_SUITE_P(Framed, KeyRound, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(FullScreen, KeyRound, ::testing::Values(true));

// --- The decision and the option, as plain values ---

TEST(NextStep, TheClickerKeysStepOnByThePhaseAndNoOtherKeyDoes) {
    using app::NextStep;
    using tk::Key;
    // What shows: the hint panel, the answer or score panel, the runner
    // running, in flight, the round finished by the score panel.
    struct Case {
        // A key and the five facts of PlaySituation, in the order the loop builds it, with the
        // step expected.
        Key key;
        bool hint, panel, running, inFlight, finished;
        NextStep step;
    };
    // The rows fix precedence: a shown hint closes on PageDown or Right even while running; a
    // panel closes on Enter even with the hint shown; a finished round goes to the next stage on
    // PageDown, Right or Space, but not while a panel shows; PageUp, Left, Escape, F11 and other
    // keys never step.
    const Case cases[] = {
        {Key::PageDown, true, false, true, false, false, NextStep::CloseHint},
        {Key::Right, true, false, false, false, false, NextStep::CloseHint},
        {Key::Space, false, false, true, false, false, NextStep::Jump},
        {Key::Enter, false, false, false, false, false, NextStep::Start},
        {Key::PageDown, false, false, false, false, false, NextStep::Start},
        {Key::Right, false, false, true, false, false, NextStep::Jump},
        {Key::Space, false, false, false, true, false, NextStep::None},
        {Key::Enter, false, false, false, true, false, NextStep::None},
        {Key::Enter, false, true, false, false, false, NextStep::ClosePanel},
        {Key::Space, false, true, false, false, false, NextStep::None},
        {Key::Enter, true, true, false, false, false, NextStep::ClosePanel},
        {Key::PageDown, false, true, false, false, true, NextStep::None},
        {Key::PageDown, false, false, false, false, true, NextStep::NextStage},
        {Key::Right, false, false, false, false, true, NextStep::NextStage},
        {Key::Space, false, false, false, false, true, NextStep::NextStage},
        {Key::PageUp, false, false, false, false, true, NextStep::None},
        {Key::PageUp, false, false, false, false, false, NextStep::None},
        {Key::Left, true, false, true, false, false, NextStep::None},
        {Key::Escape, false, false, true, false, false, NextStep::None},
        {Key::F11, false, false, false, false, false, NextStep::None},
        {Key::Other, true, false, false, false, false, NextStep::None},
    };
    // Every flag is printed, so a failing row can be told apart from rows sharing its key.
    for (const Case& c : cases) {
        const app::PlaySituation now{c.hint, c.panel, c.running, c.inFlight, c.finished};
        EXPECT_EQ(app::nextStep(c.key, now), c.step)
            << int(c.key) << " hint " << c.hint << " panel " << c.panel << " running " << c.running
            << " in flight " << c.inFlight << " finished " << c.finished;
    }
}

// --fullscreen sets the flag in any position and is never taken as a stage file; --full matches
// nothing and stays a file name.
TEST(CommandLine, TheFullScreenOptionIsNoStageFile) {
    struct Case {
        std::vector<std::u16string> arguments;
        bool fullScreen;
        std::vector<std::u16string> files;
    };
    const Case cases[] = {
        {{}, false, {}},
        {{u"--fullscreen"}, true, {}},
        {{u"--fullscreen", u"my.wpx"}, true, {u"my.wpx"}},
        {{u"my.wpx", u"--fullscreen"}, true, {u"my.wpx"}},
        {{u"my.wpx"}, false, {u"my.wpx"}},
        {{u"--full"}, false, {u"--full"}},
    };
    for (const Case& c : cases) {
        const app::CommandLine line = app::parseCommandLine(c.arguments);
        EXPECT_EQ(line.fullScreen, c.fullScreen);
        EXPECT_EQ(line.stageFiles, c.files);
    }
}

// The option set on the program leaves the logo framed at 642 x 482, while the main window, shown
// after it, opens full screen both by its own flag and in its native widget.
TEST_F(AppTest, WithTheOptionTheMainWindowOpensFullScreenAndTheLogoStaysAWindow) {
    // The fixture's main window is unloaded first so that Show below is the first opening after
    // the option is set.
    main().Unload();
    program->setFullScreen(true);
    program->frmLogo().Show();
    EXPECT_FALSE(program->frmLogo().isFullScreen());
    EXPECT_EQ(nativeWidget(program->frmLogo())->size(), QSize(642, 482));
    main().Show();
    program->frmLogo().Unload();
    EXPECT_TRUE(main().isFullScreen());
    EXPECT_TRUE(nativeWidget(main())->isFullScreen());
}

}  // namespace
}  // namespace apptest
