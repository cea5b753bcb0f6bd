#include "toolkit/qt/widgets.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include "toolkit/qt/native.h"

namespace tk::qt {

Key toKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Key::Enter;
        case Qt::Key_Space:
            return Key::Space;
        case Qt::Key_PageDown:
            return Key::PageDown;
        case Qt::Key_PageUp:
            return Key::PageUp;
        case Qt::Key_Left:
            return Key::Left;
        case Qt::Key_Right:
            return Key::Right;
        case Qt::Key_Escape:
            return Key::Escape;
        case Qt::Key_F11:
            return Key::F11;
        default:
            return Key::Other;
    }
}

// --- TextBoxWidget ---

TextBoxWidget::TextBoxWidget(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void TextBoxWidget::setThinBorder(bool on) {
    setStyleSheet(on ? QStringLiteral("QLineEdit { border: 1px solid black; }") : QString());
}

void TextBoxWidget::inputMethodEvent(QInputMethodEvent* event) {
    QLineEdit::inputMethodEvent(event);
    preedit_ = event->preeditString();
}

void TextBoxWidget::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBoxWidget::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The standard paste goes through ours instead. Qt 6.4 gives the action
    // no name, and its caption is translated, but it always ends with the
    // paste keys after a tab.
    const QString keys =
        '\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QStringLiteral("edit-paste") &&
            !action->text().endsWith(keys)) {
            continue;
        }
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, &TextBoxWidget::pasteClipboard);
    }
    // Shown without waiting, as the box's own menu is: the game runs on meanwhile.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextBoxWidget::pasteClipboard() {
    if (isReadOnly()) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (pasteHandler) {
        auto handler = pasteHandler;
        if (handler(toText(text))) return;
    }
    paste();
}

void TextBoxWidget::commitComposition() {
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->commit();
    // An input method that commits sends its text and clears the composition
    // above; one that does not (or none at all) leaves it to us.
    if (!preedit_.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(preedit_);
        inputMethodEvent(&commit);
        if (QInputMethod* im = QGuiApplication::inputMethod()) im->reset();
    }
}

// --- ButtonWidget ---

ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        auto handler = clickHandler;  // the handler may unload the form
        if (handler) handler();
    });
}

}  // namespace tk::qt
