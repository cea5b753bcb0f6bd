#pragma once
// The Qt widgets behind the toolkit's native controls. Private to the Qt
// backend: nothing outside toolkit/qt/ includes this header.

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>

#include "toolkit/form.h"
#include "toolkit/types.h"

namespace tk::backend {
class NativeControl;
}  // namespace tk::backend

namespace tk::qt {

// The widget of a native control of a Qt window.
QWidget* nativeControlWidget(backend::NativeControl& control);

// The key a Qt key code stands for.
Key toKey(int qtKey);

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

}  // namespace tk::qt
