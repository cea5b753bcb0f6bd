// The main window on other screens: full screen on a wide one, letterboxed
// on black with clicks mapped back to the hot spots, and a window at
// scale 2 whose texts are drawn at the screen's own resolution.

#include <cmath>

#include "flow_fixture.h"
#include "toolkit/letterbox.h"
#include "toolkit/scaler.h"

namespace flowtest {
namespace {

constexpr tk::Size kClient{app::FrmMain::kClientWidth, app::FrmMain::kClientHeight};
constexpr std::uint32_t kBlack = 0xff000000u;

int luminance(std::uint32_t p) {
    return (299 * int((p >> 16) & 0xff) + 587 * int((p >> 8) & 0xff) + 114 * int(p & 0xff)) / 1000;
}

// Pixels inside r whose luminance differs from their right neighbour's by
// more than a sharp edge's worth: a smooth enlargement spreads each edge
// over two pixels, text drawn at the output's resolution keeps it in one.
constexpr int kEdgeStep = 96;
int sharpEdges(const tk::Picture& picture, const Rect& r) {
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x < r.right(); ++x) {
            count += std::abs(luminance(picture.pixel(x, y)) - luminance(picture.pixel(x + 1, y))) >
                     kEdgeStep;
        }
    }
    return count;
}

Rect timesTwo(const Rect& r) {
    return Rect(2 * r.left(), 2 * r.top(), 2 * r.width(), 2 * r.height());
}

class Screens : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        startToMainWindow();
    }
};

TEST_F(Screens, FullScreenLetterboxesOnBlackAndClicksReachTheScaledHotSpots) {
    const tk::Size screen{1920, 1080};
    mainWindow->setScreen(screen, Rect(0, 0, 1920, 1040), 1.0);
    mainWindow->key(tk::Key::F11);
    ASSERT_TRUE(main().isFullScreen());
    ASSERT_TRUE(mainWindow->isFullScreen());
    EXPECT_EQ(mainWindow->outputSize(), screen);
    const tk::Picture& shown = mainWindow->screen();
    ASSERT_EQ(shown.size(), screen);
    keepShot(shown, "full-screen");

    // 1024 x 768 at 1.40625: 1440 x 1080, bands of 240 on either side.
    const tk::Letterbox box(kClient, screen);
    const Rect picture = box.picture();
    EXPECT_EQ(picture, Rect(240, 0, 1440, 1080));
    for (const Point band : {Point{0, 0}, Point{239, 540}, Point{1680, 540}, Point{1919, 1079}}) {
        EXPECT_EQ(shown.pixel(band.x, band.y), kBlack) << "band at " << band.x << "," << band.y;
    }
    // The picture is the client scaled: close to the toolkit's own smooth
    // scaling of it (texts, drawn at the screen's resolution, differ a little).
    const tk::Picture want = tk::scaled(main().grab(), picture.size());
    double total = 0;
    int samples = 0;
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) {
            const std::uint32_t w = want.pixel(x, y);
            const std::uint32_t g = shown.pixel(picture.left() + x, picture.top() + y);
            int error = 0;
            for (int shift : {0, 8, 16}) {
                error =
                    std::max(error, std::abs(int((w >> shift) & 0xff) - int((g >> shift) & 0xff)));
            }
            total += error;
            ++samples;
        }
    }
    EXPECT_LT(total / samples, 3.5);

    // A click in a band reaches nothing; START at its scaled centre starts.
    mainWindow->click({100, 540});
    EXPECT_EQ(u8(state().GameMode), "ready");
    const Point start = toOutput(kStart);
    EXPECT_EQ(start, (Point{240 + int((853 + 0.5) * 1.40625), int((109 + 0.5) * 1.40625)}));
    mainWindow->click(start);
    EXPECT_EQ(u8(state().GameMode), "run");
    const tk::Picture running = shown;
    ticks(3);
    EXPECT_GT(differingPixels(running, mainWindow->screen(), picture), 100) << "the runner's moves";

    mainWindow->key(tk::Key::Escape);
    EXPECT_FALSE(main().isFullScreen());
    EXPECT_FALSE(mainWindow->isFullScreen());
    EXPECT_EQ(mainWindow->outputSize(), kClient);
    EXPECT_EQ(mainWindow->screen().size(), kClient);
    clickMain(kShowAnswer);
    EXPECT_TRUE(controls().Pic_Good->visible());
}

// At scale 2 the window presents twice its client's pixels, takes clicks
// there, and draws the hint word at that resolution: sharper than the 1x
// picture enlarged. The screen's scale is met before the window shows, or
// the window is moved there afterwards.
class ScaleTwo : public FlowTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        const bool beforeTheShow = GetParam();
        startToMainWindow([&] {
            if (!beforeTheShow) return;
            main().Load();
            moveToScaleTwo(tk::null::windowOf(main()));
        });
    }
    static void moveToScaleTwo(NullWindow& window) {
        window.setScreen({2560, 1600}, Rect(0, 0, 2560, 1560), 2.0);
    }
};

TEST_P(ScaleTwo, TheWindowIsTwiceAsLargeAndItsHintWordIsDrawnSharp) {
    const tk::Size doubled{2 * kClient.width, 2 * kClient.height};
    const tk::Picture& shown = mainWindow->screen();
    const bool beforeTheShow = GetParam();
    EXPECT_EQ(shown.size(), beforeTheShow ? doubled : kClient);

    clickMain(kStart);
    hangAppleOverTheStart(3);
    jumpAfterFourTicks();
    ASSERT_TRUE(controls().Pic_Hint->visible());
    // The toolkit's own picture of the client at 1x, hint word and all.
    const tk::Picture grab1x = main().grab();
    if (!beforeTheShow) moveToScaleTwo(*mainWindow);
    EXPECT_EQ(mainWindow->outputSize(), doubled);
    ASSERT_EQ(shown.size(), doubled);
    keepShot(shown, "scale-2");

    const Rect word = timesTwo(hintWordRect());
    const tk::Picture enlarged = tk::scaled(grab1x, doubled);
    keepShot(enlarged.copy(word), "hint-enlarged");
    keepShot(shown.copy(word), "hint-2x");
    const int sharp = sharpEdges(shown, word);
    const int smooth = sharpEdges(enlarged, word);
    // Drawn at 2x, the word's strokes keep hard edges the enlargement blurs.
    EXPECT_GT(sharp, 3 * smooth + 100)
        << "sharp edge pixels (luminance step > " << kEdgeStep << ") in the hint word: " << sharp
        << " drawn at scale 2, " << smooth << " in the 1x grab enlarged";
    std::printf("hint word edge pixels: %d drawn at scale 2, %d in the 1x grab enlarged\n", sharp,
                smooth);

    // Clicks at output pixels reach the doubled hot spots.
    clickMain(kHintClose);
    EXPECT_FALSE(controls().Pic_Hint->visible());
    mainWindow->click({2 * kStart.x, 2 * kStart.y});
    EXPECT_EQ(u8(state().GameMode), "run");
    mainWindow->click({2 * kShowAnswer.x + 1, 2 * kShowAnswer.y + 1});
    EXPECT_TRUE(controls().Pic_Good->visible());
}

// The editor opens on its owner's screen, at its scale: its boxes placed
// and their fonts sized in output pixels, taking clicks and typing there.
TEST_P(ScaleTwo, TheEditorOpensOnTheMainWindowsScreenAtItsScale) {
    if (!GetParam()) moveToScaleTwo(*mainWindow);
    NullWindow* editor = openEditor(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->scale(), 2.0);
    const tk::Size size{2 * app::FrmInput::kClientWidth, 2 * app::FrmInput::kClientHeight};
    EXPECT_EQ(editor->outputSize(), size);
    EXPECT_EQ(editor->screen().size(), size);
    EXPECT_EQ(editor->placement(),
              Rect((2560 - size.width) / 2, (1560 - size.height) / 2, size.width, size.height));
    keepShot(editor->screen(), "editor-2x");

    const auto twice = [](Point p) { return Point{2 * p.x, 2 * p.y}; };
    editor->click(twice(editorWord(1)));
    tk::null::NullTextBox* word = editor->focusedTextBox();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->rect(), Rect(2 * (36 + 14), 2 * (54 + 20), 2 * 187, 2 * 29));
    EXPECT_DOUBLE_EQ(word->pixelSize(), 2 * 20.25 * 96 / 72) << "20.25 points at 2x";
    EXPECT_EQ(u8(word->text()), "야옹");
    word->type(u"야옹");
    editor->click(twice(kEditorSave));
    EXPECT_FALSE(input().isLoaded());
    EXPECT_EQ(u8(program->shared().StageData.text(1)).rfind("고양이;야옹야옹;", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(BeforeTheShow, ScaleTwo, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(AfterTheShow, ScaleTwo, ::testing::Values(false));

}  // namespace
}  // namespace flowtest
