// Controls: which control a click reaches through the window's own
// hit-testing, mouse events, picture boxes and their surfaces, text boxes,
// tab order, timers and control arrays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QWidget>
#include <QWindow>

#include "probe_form.h"
#include "toolkit/control_array.h"
#include "toolkit/cursor.h"
#include "toolkit/qt/native.h"

namespace {

using tktest::clickAt;
using tktest::ProbeForm;

// A w by h picture whose every pixel is the colour's QRgb value, with its alpha opaque, so grabbed
// pixels can be compared with QColor directly.
tk::Picture solid(int w, int h, QColor c) { return tk::Picture(w, h, c.rgb()); }

// Overwrites width times height pixels from data(), so it relies on the picture's rows lying back
// to back with no padding between them.
void fill(tk::Picture& picture, QColor c) {
    std::fill(picture.data(), picture.data() + picture.width() * picture.height(), c.rgb());
}

// Two overlapping labels, a picture box that may cover them, a shape.
class HitTest : public ::testing::Test {
  protected:
    // The design lambda only records what to build; Show runs it, so the label and panel pointers
    // are null until form.Show() returns.
    void SetUp() override {
        form.design = [this](ProbeForm& f) {
            auto& client = f.client();
            // Back to front: back label, then the front one overlapping it.
            back = &client.addLabel({0, 0, 200, 100});
            front = &client.addLabel({100, 0, 200, 100});
            // A picture box created before a label still lies in front of it.
            panel = &client.addPictureBox(0, 150, solid(100, 100, Qt::red));
            underPanel = &client.addLabel({0, 150, 100, 100});
            // A label behind a shape still gets the clicks on the shape.
            behindShape = &client.addLabel({250, 150, 100, 100});
            auto& shape = client.addShape({250, 150, 100, 100});
            shape.setFillColor(tk::Color(255, 255, 255));
            // Clicks and presses go into the shared vectors in the order they arrive; each test
            // clears them or counts on them starting empty.
            for (auto* l : {back, front, underPanel, behindShape}) {
                l->onClick([this, l] { clicks.push_back(l); });
                l->onMouseDown([this, l](const tk::MouseEvent& e) { downs.push_back({l, e}); });
            }
        };
        form.Show();
    }
    void TearDown() override { form.Unload(); }

    ProbeForm form;
    tk::Label* back = nullptr;
    tk::Label* front = nullptr;
    tk::Label* underPanel = nullptr;
    tk::Label* behindShape = nullptr;
    tk::PictureBox* panel = nullptr;
    std::vector<tk::Label*> clicks;
    std::vector<std::pair<tk::Label*, tk::MouseEvent>> downs;
};

TEST_F(HitTest, ClickGoesToTheFrontmostControlAtThePoint) {
    struct Case {
        QPoint at;
        tk::Label* expected;
    };
    // Points are in client coordinates; clickAt turns them into window coordinates before the
    // press and release.
    const Case cases[] = {
        {{50, 50}, back},           // only the back label
        {{150, 50}, front},         // the overlap: the front label, caption-less as it is
        {{250, 50}, front},         // only the front label
        {{300, 200}, behindShape},  // shapes take no clicks
    };
    for (const Case& c : cases) {
        clicks.clear();
        clickAt(form, c.at);
        // ASSERT rather than EXPECT, because clicks[0] below would read past the end if nothing
        // was clicked.
        ASSERT_EQ(clicks.size(), 1u) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(clicks[0], c.expected) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(HitTest, VisiblePictureBoxCoversLabelsAndHiddenOneDoesNot) {
    // The picture box at (0, 150) takes this click and has no click handler, so no label click is
    // recorded.
    clickAt(form, {50, 200});
    EXPECT_TRUE(clicks.empty());
    // Hidden, the box no longer covers the label beneath it, and the same point reaches
    // underPanel.
    panel->setVisible(false);
    clickAt(form, {50, 200});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], underPanel);
}

TEST_F(HitTest, MouseDownReportsButtonShiftAndPositionAndOnlyLeftClicks) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int expectedButton;
        int expectedShift;
        bool clicks;
    };
    const Case cases[] = {
        {Qt::LeftButton, {}, tk::kLeftButton, 0, true},
        {Qt::RightButton, {}, tk::kRightButton, 0, false},
        {Qt::MiddleButton, {}, tk::kMiddleButton, 0, false},
        {Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, tk::kRightButton,
         tk::kShiftMask | tk::kCtrlMask, false},
        {Qt::LeftButton, Qt::AltModifier, tk::kLeftButton, tk::kAltMask, true},
    };
    for (const Case& c : cases) {
        clicks.clear();
        downs.clear();
        // The front label starts at x 100, so the client point (230, 37) is (130, 37) in the
        // label, the position the event must report.
        clickAt(form, {230, 37}, c.button, c.modifiers);  // 130, 37 within the front label
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].first, front);
        EXPECT_EQ(downs[0].second.button, c.expectedButton);
        EXPECT_EQ(downs[0].second.shift, c.expectedShift);
        EXPECT_FLOAT_EQ(downs[0].second.x, 130.0f);
        EXPECT_FLOAT_EQ(downs[0].second.y, 37.0f);
        // Every case gives exactly one mouse-down, but only the two left-button cases must also
        // give a click.
        EXPECT_EQ(clicks.size(), c.clicks ? 1u : 0u) << c.expectedButton;
    }
}

TEST_F(HitTest, PressOnALabelAndReleaseOutsideIsNoClick) {
    QWindow* window = tk::qt::nativeWindow(form);
    QTest::mousePress(window, Qt::LeftButton, {}, tktest::toWindow(form, {50, 50}));
    // The press is in the back label, which ends at y 100; y 130 lies above the picture box at y
    // 150, so the release is outside every label.
    QTest::mouseRelease(window, Qt::LeftButton, {}, tktest::toWindow(form, {50, 130}));
    // The window gets its input as events; settle lets them be handled before the counts are read.
    tktest::settle();
    EXPECT_EQ(downs.size(), 1u);
    EXPECT_TRUE(clicks.empty());
}

// The second press of a double click is a double click, not another press
// and click: a panel opened by the first click must not be closed by it.
TEST_F(HitTest, DoubleClickIsOneMouseDownAndOneClick) {
    // A single call delivers the whole double click, both presses included, at the back label's
    // point.
    QTest::mouseDClick(tk::qt::nativeWindow(form), Qt::LeftButton, {},
                       tktest::toWindow(form, {50, 50}));
    tktest::settle();
    EXPECT_EQ(downs.size(), 1u);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(HitTest, RaiseBringsALabelToTheFrontOfTheLabels) {
    // Moving the back label to the front means the overlap at (150, 50) now reaches it instead of
    // the front label.
    back->raise();
    clickAt(form, {150, 50});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], back);
    underPanel->raise();  // still behind the picture box
    clickAt(form, {50, 200});
    // clicks was not cleared, so a size of 1 means the second click reached no label: a raised
    // label still lies behind the picture box.
    EXPECT_EQ(clicks.size(), 1u);
}

TEST(PictureBox, SizedToPicturePlusBorderWithThePictureInside) {
    struct Case {
        tk::Border border;
        int width;
    };
    // The border widths traced: None adds nothing, Flat 1 pixel and Sunken 2 pixels on each side,
    // so Sunken gives a 64 by 44 box for a 60 by 40 picture.
    for (const Case& c :
         {Case{tk::Border::None, 0}, Case{tk::Border::Flat, 1}, Case{tk::Border::Sunken, 2}}) {
        ProbeForm form;
        tk::PictureBox* box = nullptr;
        form.design = [&](ProbeForm& f) {
            box = &f.client().addPictureBox(20, 30, solid(60, 40, QColor(1, 2, 3)), c.border);
        };
        form.Show();
        EXPECT_EQ(box->rect(), tk::Rect(20, 30, 60 + 2 * c.width, 40 + 2 * c.width));
        // The surface keeps the picture's own width, 60, whatever the border adds to the box.
        EXPECT_EQ(box->surface().width(), 60);
        const QImage shot = tk::qt::grabImage(form);
        // The picture's first pixel sits one border width in from the box corner, and its last
        // pixel 59 and 39 pixels further on.
        EXPECT_EQ(shot.pixelColor(20 + c.width, 30 + c.width), QColor(1, 2, 3));
        EXPECT_EQ(shot.pixelColor(20 + c.width + 59, 30 + c.width + 39), QColor(1, 2, 3));
        if (c.width > 0) {
            // With a border the corner pixel belongs to the border, so it must differ from the
            // picture colour.
            EXPECT_NE(shot.pixelColor(20, 30), QColor(1, 2, 3));
        }
        form.Unload();
    }
}

TEST(PictureBox, APictureMadeOnShowIsHeldOnlyWhileShown) {
    ProbeForm form;
    tk::PictureBox* box = nullptr;
    int made = 0;
    form.design = [&](ProbeForm& f) {
        // This overload takes a size and a maker instead of a picture; made counts how often the
        // maker runs.
        box = &f.client().addPictureBox(
            10, 20, tk::Size{40, 30},
            [&] {
                ++made;
                return solid(40, 30, QColor(9, 8, 7));
            },
            tk::Border::Flat);
        box->setVisible(false);
    };
    form.Show();
    // The box is 40 by 30 plus a 1-pixel flat border on each side, hence 42 by 32, known before
    // any picture exists.
    EXPECT_EQ(box->rect(), tk::Rect(10, 20, 42, 32));
    EXPECT_EQ(made, 0) << "made before it was ever shown";
    // Two rounds show that each showing calls the maker again, once per time the box becomes
    // visible.
    for (int showing = 1; showing <= 2; ++showing) {
        box->setVisible(true);
        EXPECT_EQ(made, showing);
        // The picture's last pixel, at 1 plus 39 and 1 plus 29 inside the box's top-left corner
        // (10, 20).
        EXPECT_EQ(tk::qt::grabImage(form).pixelColor(11 + 39, 21 + 29), QColor(9, 8, 7));
        box->setVisible(false);
        // Hiding drops the surface, so it must be built again on the next showing.
        EXPECT_TRUE(box->surface().isNull()) << "the picture outlived its showing";
        EXPECT_NE(tk::qt::grabImage(form).pixelColor(11, 21), QColor(9, 8, 7));
    }
    form.Unload();
}

TEST(PictureBox, RefreshShowsTheSurfaceAndMovesTakeEffectAtOnce) {
    ProbeForm form;
    tk::PictureBox* box = nullptr;
    form.design = [&](ProbeForm& f) {
        box = &f.client().addPictureBox(10, 10, solid(30, 30, Qt::green));
    };
    form.Show();
    tktest::settle();
    // Pixels written straight into the surface do not appear until refresh asks for a repaint.
    fill(box->surface().pixels(), QColor(200, 0, 0));
    box->refresh();
    EXPECT_EQ(tk::qt::grabImage(form).pixelColor(15, 15), QColor(200, 0, 0));

    box->setLeft(100);
    box->setTop(120);
    EXPECT_EQ(box->left(), 100);
    EXPECT_EQ(box->top(), 120);
    QImage shot = tk::qt::grabImage(form);
    // After the move to (100, 120), the point 10 pixels into the box shows the red surface, and
    // the old spot shows white.
    EXPECT_EQ(shot.pixelColor(110, 130), QColor(200, 0, 0));
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(Qt::white));

    box->setVisible(false);
    fill(box->surface().pixels(), QColor(0, 0, 200));
    // The blue fill is still kept in the surface, and showing the box again draws it without
    // another refresh.
    box->refresh();  // no effect while hidden
    EXPECT_EQ(tk::qt::grabImage(form).pixelColor(110, 130), QColor(Qt::white));
    box->setVisible(true);
    EXPECT_EQ(tk::qt::grabImage(form).pixelColor(110, 130), QColor(0, 0, 200));
    form.Unload();
}

TEST(PictureBox, BackColourBoxAndChildrenInItsInnerArea) {
    ProbeForm form;
    tk::Label* inside = nullptr;
    int clicks = 0;
    form.design = [&](ProbeForm& f) {
        auto& band =
            f.client().addPictureBox({10, 10, 100, 50}, tk::Color(0, 192, 0), tk::Border::Flat);
        inside = &band.addLabel({0, 0, 10, 10});
        inside->onClick([&] { ++clicks; });
    };
    form.Show();
    EXPECT_EQ(tk::qt::grabImage(form).pixelColor(50, 30), QColor(0, 192, 0));
    // The flat border takes the box's first pixel, so the label at inner (0, 0) sized 10 by 10
    // covers client x and y 11 to 20; (21, 21) misses it, hence one click.
    clickAt(form, {11, 11});  // inner area starts inside the 1-pixel border
    clickAt(form, {21, 21});
    EXPECT_EQ(clicks, 1);
    form.Unload();
}

TEST(Label, CaptionOnATransparentLabelShowsThePictureAround) {
    ProbeForm form;
    tk::Label* label = nullptr;
    form.design = [&](ProbeForm& f) {
        // The form's picture lies under the label, so a label with no background lets it show
        // through.
        f.setPicture(solid(400, 300, QColor(250, 250, 200)));
        label = &f.client().addLabel({0, 0, 400, 100});
        label->setFont({u"NanumGothic", 36});
        label->setForeColor(tk::Color(192, 0, 0));
    };
    form.Show();
    EXPECT_EQ(tk::qt::grabImage(form).pixelColor(200, 50), QColor(250, 250, 200));
    label->setCaption(u"가나다");
    tktest::settle();
    const QImage shot = tk::qt::grabImage(form);
    int ink = 0;
    int minX = 400, maxX = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 400; ++x) {
            // Ink is red above 150 and green below 60; anti-aliased edges, blended with the cream
            // backdrop's high green, are left out.
            if (shot.pixelColor(x, y).red() > 150 && shot.pixelColor(x, y).green() < 60) {
                ++ink;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    EXPECT_GT(ink, 300);
    // The midpoint of the leftmost and rightmost ink pixels must lie within 6 pixels of the
    // label's centre, x 200.
    EXPECT_LE(std::abs((minX + maxX) / 2 - 200), 6) << "text is centred across the label";
    EXPECT_EQ(shot.pixelColor(2, 98), QColor(250, 250, 200)) << "the label has no background";
}

TEST(TextBox, TextCommitsACompositionStillHeldByTheInputMethod) {
    ProbeForm form;
    tk::TextBox* box = nullptr;
    form.design = [&](ProbeForm& f) { box = &f.client().addTextBox({10, 10, 187, 29}); };
    form.Show();
    box->setText(u"사");
    EXPECT_EQ(box->text(), u"사");

    tk::qt::nativeWidget(*box)->setFocus();
    // A pre-edit event with no commit string: the syllable is still being composed by the input
    // method.
    QInputMethodEvent composing(QStringLiteral("과"), {});
    QCoreApplication::sendEvent(tk::qt::nativeWidget(*box), &composing);
    // Reading text() must fold the pre-edit syllable in, so "사" becomes "사과" without a commit
    // event.
    EXPECT_EQ(box->text(), u"사과");
    form.Unload();
}

TEST(TextBox, ASyllableCommittedBeforeAClickIntoAnotherBoxIsKeptOnce) {
    ProbeForm form;
    tk::TextBox* first = nullptr;
    tk::TextBox* second = nullptr;
    form.design = [&](ProbeForm& f) {
        first = &f.client().addTextBox({10, 10, 187, 29});
        second = &f.client().addTextBox({10, 60, 187, 29});
    };
    form.Show();
    first->setText(u"사");
    QWidget* firstWidget = tk::qt::nativeWidget(*first);
    firstWidget->setFocus();
    tktest::settle();

    // The input method shows the syllable while composing it, then commits it.
    QInputMethodEvent composing(QStringLiteral("과"), {});
    QCoreApplication::sendEvent(firstWidget, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("과"));
    // Here the input method has committed the syllable itself, so nothing remains in composition.
    QCoreApplication::sendEvent(firstWidget, &committed);

    // Then the user clicks into the other box.
    clickAt(form, {100, 74});
    EXPECT_EQ(firstWidget->window()->focusWidget(), tk::qt::nativeWidget(*second));
    // The focus change must not add the already committed syllable again, which would give "사과과".
    EXPECT_EQ(first->text(), u"사과") << "committed once, not twice";
    EXPECT_EQ(second->text(), u"");
    // A second read commits nothing more.
    EXPECT_EQ(first->text(), u"사과");
    form.Unload();
}

TEST(TextBox, TabIndicesOrderTheFocusAndTheLowestTakesItAtShow) {
    ProbeForm form;
    std::vector<tk::TextBox*> boxes;
    form.design = [&](ProbeForm& f) {
        for (int i = 0; i < 3; ++i)
            boxes.push_back(&f.client().addTextBox({10, 10 + 40 * i, 80, 30}));
        // The tab order runs boxes[1], boxes[2], boxes[0], unlike the order of creation.
        boxes[0]->setTabIndex(2);
        boxes[1]->setTabIndex(0);
        boxes[2]->setTabIndex(1);
    };
    form.Show();
    QWidget* window = tk::qt::nativeWidget(*boxes[0])->window();
    // The box with the lowest index, 0, holds the focus right after Show.
    EXPECT_EQ(window->focusWidget(), tk::qt::nativeWidget(*boxes[1]));
    EXPECT_EQ(tk::qt::nativeWidget(*boxes[1])->nextInFocusChain(), tk::qt::nativeWidget(*boxes[2]));
    EXPECT_EQ(tk::qt::nativeWidget(*boxes[2])->nextInFocusChain(), tk::qt::nativeWidget(*boxes[0]));
    form.Unload();
}

TEST(CommandButton, ClickRunsItsHandler) {
    ProbeForm form;
    int clicks = 0;
    form.design = [&](ProbeForm& f) {
        // A command button at (10, 10) sized 121 by 33, so (50, 25) falls inside it.
        auto& button = f.client().addCommandButton({10, 10, 121, 33}, u"저장하기");
        button.onClick([&] { ++clicks; });
    };
    form.Show();
    clickAt(form, {50, 25});
    EXPECT_EQ(clicks, 1);
    form.Unload();
}

TEST(GroupFrame, ClipsItsControlsToItsSize) {
    ProbeForm form;
    form.design = [&](ProbeForm& f) {
        auto& frame = f.client().addGroupFrame({8, 6, 100, 41}, tk::Color(192, 255, 192));
        // The 200-pixel-wide picture starts 50 pixels into a 100-pixel-wide frame, so half of it
        // would run past the frame.
        frame.addPictureBox(50, 10, solid(200, 20, Qt::blue));
    };
    form.Show();
    const QImage shot = tk::qt::grabImage(form);
    EXPECT_EQ(shot.pixelColor(8 + 60, 6 + 15), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(8 + 30, 6 + 20), QColor(192, 255, 192));
    // Frame x 120 lies past the frame's width of 100; the white there shows the blue picture was
    // cut off.
    EXPECT_EQ(shot.pixelColor(8 + 120, 6 + 15), QColor(Qt::white)) << "not clipped";
    form.Unload();
}

TEST(ShapeAndLine, DrawnInTheirColours) {
    ProbeForm form;
    form.design = [&](ProbeForm& f) {
        auto& shape = f.client().addShape({10, 10, 195, 39});
        shape.setFillColor(tk::Color(255, 255, 255));
        shape.setBorderColor(tk::Color(0, 0, 255));
        // A 5-pixel border around the shape at y 10, so y 12 lies in the blue border and y 30 in
        // the white fill.
        shape.setBorderWidth(5);
        f.setBackColor(tk::Color(0, 0, 0));
        f.client().addLine(20, 202, 410, 202).setColor(tk::Color(255, 0, 0));
    };
    form.Show();
    const QImage shot = tk::qt::grabImage(form);
    EXPECT_EQ(shot.pixelColor(100, 30), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(100, 12), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(200, 202), QColor(255, 0, 0));
    // The line is one pixel high: the row just below it shows the form's black back colour.
    EXPECT_EQ(shot.pixelColor(200, 203), QColor(Qt::black));
    form.Unload();
}

TEST(Timer, IntervalZeroOrDisabledDoesNotTick) {
    ProbeForm form;
    tk::Timer* timer = nullptr;
    int ticks = 0;
    form.design = [&](ProbeForm& f) {
        timer = &f.addTimer();
        timer->onTick([&] { ++ticks; });
    };
    form.Show();
    // A timer starts with interval 0 and must not tick even once enabled.
    timer->setEnabled(true);  // interval 0
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
    timer->setInterval(5);
    // With a 5 ms interval at least two ticks must come within the 2-second limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    timer->setEnabled(false);
    const int stopped = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
    form.Unload();
}

TEST(ControlArray, HandlersReceiveTheIndexAndMissingElementsAreErrors) {
    ProbeForm form;
    tk::ControlArray<tk::Label> boxes;
    std::vector<int> clicked;
    std::vector<std::pair<int, int>> pressed;
    form.design = [&](ProbeForm& f) {
        // Starts from an empty array each time the design runs.
        boxes.clear();
        // Elements are set from the highest index down; label i spans x i*60 to i*60+58, so x 130
        // lands in label 2 and x 10 in label 0.
        for (int i = 2; i >= 0; --i) boxes.set(i, f.client().addLabel({i * 60, 0, 59, 63}));
        boxes.onClick([&](int i) { clicked.push_back(i); });
        boxes.onMouseDown([&](int i, const tk::MouseEvent& e) {
            pressed.push_back({i, e.button});
        });
    };
    form.Show();
    clickAt(form, {130, 30});
    clickAt(form, {10, 30}, Qt::RightButton);
    EXPECT_EQ(clicked, std::vector<int>{2});
    // The test expects the left button as 1 and the right as 2; the right press gives a mouse-down
    // but no click.
    EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{2, 1}, {0, 2}}));
    // Indices past the last element or below zero throw rather than return an element.
    EXPECT_THROW(boxes[3], tk::RuntimeError);
    EXPECT_THROW(boxes[-1], tk::RuntimeError);
    form.Unload();
}

TEST(Cursor, BitmapAndMaskGiveBlackWhiteAndSeeThrough) {
    // The bitmap is all white but for a black (0, 0); the mask is all black but for a white (1,
    // 1); the hot spot is (1, 0).
    tk::Picture bits(2, 2, 0xffffffffu);
    tk::Picture mask(2, 2, 0xff000000u);
    bits.setPixel(0, 0, 0xff000000u);  // drawn black
    mask.setPixel(1, 1, 0xffffffffu);  // see-through
    const QCursor cursor = tk::qt::nativeCursor(tk::Cursor(tk::CursorShape{bits, mask, {1, 0}}));
    EXPECT_EQ(cursor.hotSpot(), QPoint(1, 0));
    const QImage b = cursor.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage m = cursor.mask().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(b.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(b.pixel(1, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(m.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(m.pixel(1, 1)), QColor(Qt::white));
}

TEST(Cursor, ControlShowsItsOwnPointer) {
    ProbeForm form;
    tk::Label* hot = nullptr;
    form.design = [&](ProbeForm& f) {
        hot = &f.client().addLabel({0, 0, 50, 50});
        hot->setCursor(tk::Cursor(tk::CursorShape{tk::Picture(2, 2), tk::Picture(2, 2), {0, 0}}));
    };
    form.Show();
    QWidget* window = tk::qt::nativeWidget(form);
    // (10, 10) lies in the label, whose own cursor the form's window must show.
    QTest::mouseMove(tk::qt::nativeWindow(form), QPoint(10, 10));
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    // (60, 60) is outside the 50 by 50 label, so the window falls back to the arrow.
    QTest::mouseMove(tk::qt::nativeWindow(form), QPoint(60, 60));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    form.Unload();
}

}  // namespace
