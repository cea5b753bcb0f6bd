#pragma once
// The keys a form hears, from the system's virtual-key codes.

#include <windows.h>

#include "toolkit/form.h"

namespace tk::win32 {

// ctrl: whether Ctrl (and no other modifier) is held.
inline Key keyFromVirtualKey(WPARAM vk, bool ctrl = false) {
    if (ctrl && vk == 'O') return Key::CtrlO;
    if (ctrl && vk == 'E') return Key::CtrlE;
    switch (vk) {
        case VK_RETURN:
            return Key::Enter;
        case VK_SPACE:
            return Key::Space;
        case VK_NEXT:
            return Key::PageDown;
        case VK_PRIOR:
            return Key::PageUp;
        case VK_LEFT:
            return Key::Left;
        case VK_RIGHT:
            return Key::Right;
        case VK_ESCAPE:
            return Key::Escape;
        case VK_F11:
            return Key::F11;
        default:
            return Key::Other;
    }
}

}  // namespace tk::win32
