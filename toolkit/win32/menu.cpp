#include "toolkit/menu.h"

#include "toolkit/form.h"
#include "toolkit/win32/gui.h"

namespace tk {

std::optional<int> showPopupMenu(Form& owner, const std::vector<MenuItem>& items) {
    if (!owner.isLoaded()) return std::nullopt;
    const HWND hwnd = static_cast<HWND>(owner.native());
    const HMENU menu = CreatePopupMenu();
    if (!menu) return std::nullopt;
    // Item ids start at 1: TrackPopupMenu answers 0 for no choice.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // The system shows what follows a tab as the shortcut column.
        const Text text =
            item.shortcut.empty() ? item.caption : item.caption + u'\t' + item.shortcut;
        UINT flags = MF_STRING;
        if (!item.enabled) flags |= MF_GRAYED;
        if (item.checked) flags |= MF_CHECKED;
        AppendMenuW(menu, flags, UINT_PTR(i + 1), win32::wide(text));
    }
    POINT at;
    GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only if its owner is in front.
    SetForegroundWindow(hwnd);
    const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                          at.x, at.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    if (chosen <= 0) return std::nullopt;
    return chosen - 1;
}

}  // namespace tk
