#include "toolkit/message_box.h"

#include <QMessageBox>
#include <QWidget>

#include "toolkit/form.h"
#include "toolkit/qt/native.h"

namespace tk {

void showMessage(Form& owner, const Text& text) {
    QWidget* parent = owner.isLoaded() ? qt::nativeWidget(owner) : nullptr;
    auto* box = new QMessageBox(QMessageBox::Warning, qt::toQString(owner.caption()),
                                qt::toQString(text), QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

}  // namespace tk
