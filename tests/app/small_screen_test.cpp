// A screen too low for the framed main window (1366 x 768, where the title
// bar would push the window past the bottom): the game opens it full screen,
// pixel for pixel, and it plays as framed.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app_fixture.h"

namespace apptest {
namespace {

TEST_F(AppTest, OpensFullScreenPixelForPixelAndPlays) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->size(), QSize(1366, 768));
    EXPECT_TRUE(main().isFullScreen());
    QWidget* window = tk::qt::nativeWidget(main());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() == screen->geometry(); }));
    EXPECT_EQ(tk::qt::toQRect(main().clientGeometry()), QRect((1366 - 1024) / 2, 0, 1024, 768));

    clickMain(kStart);
    EXPECT_EQ(q(state().GameMode), "run");
    for (int i = 0; i < 3; ++i) tick();

    QCoreApplication::processEvents();
    const QImage shown = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage client = tk::qt::grabImage(main()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy((1366 - 1024) / 2, 0, 1024, 768), client);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(1365, 767), qRgb(0, 0, 0));
}

TEST_F(AppTest, TheLogoStaysAWindow) {
    program->frmLogo().Show();
    EXPECT_FALSE(program->frmLogo().isFullScreen());
    EXPECT_EQ(tk::qt::nativeWidget(program->frmLogo())->size(), QSize(642, 482));
    program->frmLogo().Unload();
}

}  // namespace
}  // namespace apptest
