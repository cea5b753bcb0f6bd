#pragma once
// A form's client area shown full screen. Private to the Qt backend.
//
// At a factor of exactly 1 the client area stays a child of the window, only
// moved to the middle of the screen: Qt paints it and hit-tests it as ever.
// At any other factor it moves into a stage, a window that is never on the
// screen, so that its controls stay visible to the program and keep painting
// and taking input as before; a view covering the whole window shows the
// stage's pixels scaled and hands the mouse to the control under the client
// pixel at the pointer.

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "toolkit/letterbox.h"

namespace tk::qt {

class FormWindow;

// Shows a client-sized picture scaled into a letterbox, and passes the
// mouse on to the widgets of the client area under it.
class ScaledView : public QWidget {
  public:
    ScaledView(QWidget* window, QWidget* clientArea);

    void setLetterbox(const Letterbox& box);
    // Client pixels whose picture has changed since the view last drew them.
    void markStale(const QRegion& clientRegion);
    // True while the view draws the client area into its copy.
    bool rendering() const { return rendering_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void forward(QMouseEvent* event);
    QWidget* widgetAt(QPoint clientPoint) const;
    // The client pixels the screen pixels in r are blended from.
    QRect clientRectFor(const QRect& r) const;
    void showPointerOf(QWidget* widget);
    QCursor scaled(const QCursor& cursor);

    QWidget* clientArea_;
    Letterbox box_;
    // The client area as last drawn: the stage's own pixels are never kept.
    QImage picture_;
    QRegion stale_;
    bool rendering_ = false;
    QPointer<QWidget> pressed_;  // takes the mouse until its buttons are up
    qint64 pointerKey_ = 0;      // the pointer shown, scaled from this one
    QCursor pointer_;
};

// Lays a form's client area out on its full-screen window, as long as it lives;
// destroyed, it puts the client area back where the framed window has it.
class FullScreenLayout : public QObject {
  public:
    FullScreenLayout(QWidget* window, QWidget* clientArea, QPoint windowedAt);
    ~FullScreenLayout() override;

    // Fits the client area to the window's present size.
    void layOut();
    // The client area's pixels at their own size.
    QImage grabClient();
    const Letterbox& letterbox() const { return box_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void useStage(bool on);

    QWidget* window_;
    QWidget* clientArea_;
    QPoint windowedAt_;
    bool grabbing_ = false;
    Letterbox box_;
    std::unique_ptr<QWidget> stage_;
    ScaledView* view_ = nullptr;  // a child of the window
};

}  // namespace tk::qt
