#include "toolkit/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include "toolkit/form.h"

namespace tk {

void showMessage(Form& owner, const QString& text) {
    QWidget* parent = nullptr;
    if (QWindow* window = owner.windowHandle()) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == window) parent = w;
        }
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, owner.caption(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

}  // namespace tk
