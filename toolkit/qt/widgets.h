#pragma once
// The Qt widgets behind the toolkit's forms and controls. Private to the
// Qt backend: nothing outside toolkit/qt/ includes this header.

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/surface.h"

namespace tk::qt {

// Drawn controls (labels, shapes, lines) always lie behind window controls.
inline constexpr char kDrawnProperty[] = "tkDrawn";
void markDrawn(QWidget* widget);
bool isDrawn(const QWidget* widget);
// Puts widget at the front of its kind among its siblings.
void raiseInKind(QWidget* widget);
// Puts widget at the back of its kind among its siblings.
void lowerInKind(QWidget* widget);

// Runs an event handler of the game; an error escaping it is reported and
// dropped, so that it never unwinds through Qt.
void runHandler(const std::function<void()>& handler);

// The key a Qt key code stands for.
Key toKey(int qtKey);

// The top-level window of a form.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(std::function<void()> closeBox);
    void setBorder(int border);
    // Full screen: black where the client area is not.
    void setFullScreenLook(bool on);
    // A key pressed in the window that no control took (repeats left out).
    std::function<void(Key)> keyDownHandler;
    // A double click on the title bar, where the platform reports one.
    std::function<void()> titleDoubleClickHandler;
    // The client area's pixels at their own size.
    std::function<QImage()> grabClient;
    // Local files dropped onto the window (it must accept drops).
    std::function<void(const std::vector<std::filesystem::path>&)> filesDroppedHandler;

  protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::function<void()> closeBox_;
    int border_ = 0;
    bool fullScreenLook_ = false;
};

// A form's client area: background colour, then the picture at the top left.
class ClientArea : public QWidget {
  public:
    explicit ClientArea(QWidget* parent);
    void setBackColor(const QColor& color);
    void setPicture(const PartialPicture& picture);
    // A right press that no control took: controls pass it up to here.
    std::function<void()> contextMenuHandler;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QColor backColor_;
    PartialPicture picture_;
};

// The inner area of a picture box: shows its surface as it is.
class SurfaceArea : public QWidget {
  public:
    SurfaceArea(QWidget* parent, Surface* surface);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Surface* surface_;
};

// A picture box: its border, and the surface area inside it.
class PictureBoxWidget : public QWidget {
  public:
    PictureBoxWidget(QWidget* parent, Picture picture, Border border);
    // A box of the given inner size whose picture is made each time it is
    // shown and let go when it is hidden.
    PictureBoxWidget(QWidget* parent, QSize size, std::function<Picture()> picture, Border border);
    SurfaceArea* inner() const { return inner_; }
    Surface* surface() { return &surface_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void layOut(QSize size);

    Surface surface_;
    Border border_;
    SurfaceArea* inner_ = nullptr;
    std::function<Picture()> picture_;
};

class LabelWidget : public QWidget {
  public:
    explicit LabelWidget(QWidget* parent);
    QString caption;
    QColor foreColor = Qt::black;
    Qt::Alignment alignment = Qt::AlignHCenter;
    std::function<void()> clickHandler;
    std::function<void(const MouseEvent&)> mouseDownHandler;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool leftPressed_ = false;
};

// A flat single-line box that remembers the input method's composition, so
// that reading it can commit a syllable still being composed.
class TextBoxWidget : public QLineEdit {
  public:
    explicit TextBoxWidget(QWidget* parent);
    void commitComposition();
    void setThinBorder(bool on);
    // Offered the clipboard's text before a paste by keys or the context
    // menu; true when it took the paste, which the box then leaves alone.
    std::function<bool(const Text&)> pasteHandler;

  protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void pasteClipboard();
    QString preedit_;
};

class ButtonWidget : public QPushButton {
  public:
    explicit ButtonWidget(QWidget* parent);
    std::function<void()> clickHandler;
};

class GroupFrameWidget : public QWidget {
  public:
    GroupFrameWidget(QWidget* parent, const QColor& backColor, FrameBorder border);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor backColor_;
    FrameBorder border_;
};

class ShapeWidget : public QWidget {
  public:
    explicit ShapeWidget(QWidget* parent);
    QColor fillColor = Qt::white;
    QColor borderColor = Qt::black;
    int borderWidth = 1;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class LineWidget : public QWidget {
  public:
    LineWidget(QWidget* parent, QPoint from, QPoint to);
    QColor color = Qt::black;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPoint from_;  // in the widget
    QPoint to_;
};

}  // namespace tk::qt
