#include "toolkit/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include "toolkit/form.h"
#include "toolkit/qt/native.h"

namespace tk {

namespace {

// The button's text as Korean systems show it, even where Qt's Korean
// translations are not installed.
constexpr char16_t kOkText[] = u"확인";

}  // namespace

void showMessage(Form& owner, const Text& title, const Text& text, std::function<void()> closed) {
    QWidget* parent = owner.isLoaded() ? qt::nativeWidget(owner) : nullptr;
    auto* box = new QMessageBox(QMessageBox::Warning, qt::toQString(title), qt::toQString(text),
                                QMessageBox::Ok, parent);
    box->button(QMessageBox::Ok)->setText(QString::fromUtf16(kOkText));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (closed) QObject::connect(box, &QMessageBox::finished, box, [closed] { closed(); });
    box->open();
}

}  // namespace tk
