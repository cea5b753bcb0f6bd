#pragma once
// A small popup menu of the system's own kind.

#include <optional>
#include <vector>

#include "toolkit/types.h"

namespace tk {

class Form;

struct MenuItem {
    Text caption;
    Text shortcut;  // shown beside the caption, e.g. "Ctrl+O"; the form handles the keys
    bool enabled = true;
    bool checked = false;
};

// Shows items as a popup menu over owner at the mouse pointer and waits for
// the user: the index of the chosen item, or none when the menu was closed.
// Events go on meanwhile (the game's timer ticks).
std::optional<int> showPopupMenu(Form& owner, const std::vector<MenuItem>& items);

}  // namespace tk
