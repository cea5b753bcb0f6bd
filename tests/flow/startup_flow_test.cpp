// Start-up as the program runs it: the logo window first, for its two
// seconds, then the main window in its place; the program alone, without
// its files, tells why and ends.

#include <cstdio>
#include <cstdlib>
#include <set>

#include "flow_fixture.h"

namespace flowtest {
namespace {

// Distinct colours in a picture: a painted window has many, a blank one one.
int colours(const tk::Picture& picture) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) seen.insert(picture.pixel(x, y));
    }
    return int(seen.size());
}

TEST_F(FlowTest, TheLogoShowsForItsTimeThenTheMainWindowTakesItsPlace) {
    program->Start();
    const std::vector<NullWindow*> first = tk::null::openWindows();
    ASSERT_EQ(first.size(), 1u) << "only the logo shows first";
    NullWindow& logo = *first.front();
    EXPECT_TRUE(logo.isVisible());
    EXPECT_EQ(logo.frame().style, tk::FrameStyle::BorderOnly);
    EXPECT_EQ(logo.screen().size(),
              (tk::Size{app::FrmLogo::kClientWidth, app::FrmLogo::kClientHeight}));
    EXPECT_GT(colours(logo.screen()), 50) << "the title picture is not on the logo";
    keepShot(logo.screen(), "logo");
    // Loading the logo read the stage file.
    EXPECT_EQ(u8(program->shared().StageData.text(0)), u8(kStages[0]));

    // Clicks, keys and the close request change nothing on the logo.
    logo.click({320, 240});
    logo.key(tk::Key::Escape);
    logo.close();
    tk::null::advance(std::chrono::milliseconds(app::FrmLogo::kLogoMs) - 1ms);
    EXPECT_EQ(tk::null::openWindows(), first) << "the logo went before its time";
    EXPECT_FALSE(main().isLoaded());

    tk::null::advance(1ms);
    const std::vector<NullWindow*> now = tk::null::openWindows();
    ASSERT_EQ(now.size(), 1u) << "the logo is still there";
    NullWindow& window = *now.front();
    EXPECT_EQ(tk::null::findWindow(kMainCaption), &window);
    EXPECT_FALSE(program->frmLogo().isLoaded());
    EXPECT_EQ(window.frame().style, tk::FrameStyle::ToolWindow);
    EXPECT_EQ(window.screen().size(),
              (tk::Size{app::FrmMain::kClientWidth, app::FrmMain::kClientHeight}));
    EXPECT_GT(colours(window.screen()), 50);
    keepShot(window.screen(), "main");
    // Stage 1 chosen as the window loaded, with its sound; the field bare.
    EXPECT_EQ(u8(state().GameMode), "ready");
    EXPECT_EQ(u8(controls().Label8->caption()), "사과");
    EXPECT_EQ(sound.effects, std::vector<tk::Text>{u"\\box.wav"});
    EXPECT_EQ(controls().Pic_Main->surface().picture(), controls().Pic_BG->surface().picture());
    EXPECT_TRUE(messages().empty());
}

// Unpacked without its files (run from inside a zip): a message, no logo,
// and the program ends once the message is read.
TEST_F(FlowTest, WithoutAnyOfItsFilesTheProgramTellsWhyAndEnds) {
    std::filesystem::remove(stageFile());
    EXPECT_EXIT(
        {
            // The messages shown, told as the program ends.
            std::atexit([] {
                for (const tk::Text& m : tk::null::dialogs().messages) {
                    std::fprintf(stderr, "[%s]", tk::toUtf8(m).c_str());
                }
                std::fprintf(stderr, " windows %zu", tk::null::openWindows().size());
            });
            program->Start();
            std::_Exit(3);  // not reached: reading the message ends the program
        },
        ::testing::ExitedWithCode(0),
        "^\\[새싹 점프\\]\\[게임에 필요한 파일이 없습니다\\.\n[^]]*FF\\.wpx[^]]*\\] windows 0$");
}

}  // namespace
}  // namespace flowtest
