// A tick repaints only the parts of the visible field that changed. What the
// screen would show, repainted only there, must always equal the field.

#include <gtest/gtest.h>

#include <algorithm>

#include "game_rig.h"

namespace enginetest {
namespace {

struct RepaintRig {
    RepaintRig()
        : screen(pics.field),
          game(window, sound, u"\\games",
               engine::FrameSurfaces{
                   pics.bg, pics.src, pics.main, pics.apple, {&pics.run0, &pics.run1, &pics.run2}},
               [this] { refresh(); }) {}

    // As the picture box does: the screen takes the field's pixels only
    // where the field reports a change.
    void refresh() {
        const tk::Picture& field = pics.main.picture();
        for (const tk::Rect& r : pics.main.takeChanges()) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                std::copy_n(field.row(y) + r.left(), r.width(), screen.row(y) + r.left());
            }
            repaintedPixels += r.width() * r.height();
        }
        ++refreshes;
    }
    void tick() {
        game.Timer1_Timer();
        ASSERT_TRUE(screen == pics.main.picture())
            << "after tick with RunX " << int(game.state().RunX);
    }

    EventLog log;
    RecordingSound sound{log};
    RecordingWindow window{log};
    WindowPictures pics;
    tk::Picture screen;
    long long repaintedPixels = 0;
    int refreshes = 0;
    engine::Game game;
};

TEST(Repaint, ScreenRepaintedOnlyWhereTicksChangedEqualsTheField) {
    RepaintRig rig;
    auto& s = rig.game.state();
    rig.game.Set_Apples();
    s.Frozen = tk::kTrue;
    rig.tick();  // apples appear on the bare field
    rig.game.Label3_Click();
    for (int i = 0; i < 80; ++i) rig.tick();  // a lap with both turns
    rig.game.Set_Apples();                    // a new layout while running
    for (int i = 0; i < 5; ++i) rig.tick();
    rig.game.Label6_Click();
    for (int i = 0; i < 14; ++i) rig.tick();  // the flight ends, the runner goes
    rig.game.Clear_Buffer();                  // the answer button's bare field
    rig.game.Show_Buffer();
    EXPECT_TRUE(rig.screen == rig.pics.main.picture());
    for (int i = 0; i < 3; ++i) rig.tick();
    for (int i = 0; i < 8; ++i) s.Apples[i].Taken = 1;  // every apple caught
    rig.game.Label3_Click();
    for (int i = 0; i < 10; ++i) rig.tick();
    // Far less than a whole field a frame: only where the runner moved.
    EXPECT_LT(rig.repaintedPixels, rig.refreshes * engine::kFieldWidth * engine::kFieldHeight / 10);
}

}  // namespace
}  // namespace enginetest
