#include "toolkit/menu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "toolkit/form.h"
#include "toolkit/qt/native.h"

namespace tk {

std::optional<int> showPopupMenu(Form& owner, const std::vector<MenuItem>& items) {
    QPointer<QMenu> menu = new QMenu(owner.isLoaded() ? qt::nativeWidget(owner) : nullptr);
    for (const MenuItem& item : items) {
        // Qt shows what follows a tab as the shortcut column.
        QAction* action =
            menu->addAction(qt::toQString(item.caption) + u'\t' + qt::toQString(item.shortcut));
        action->setEnabled(item.enabled);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    QAction* chosen = menu->exec(QCursor::pos());
    // The owner may have gone while the menu waited (the program ended).
    if (!menu) return std::nullopt;
    const int index = chosen ? int(menu->actions().indexOf(chosen)) : -1;
    delete menu;
    if (index < 0) return std::nullopt;
    return index;
}

}  // namespace tk
