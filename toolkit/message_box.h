#pragma once
// A message for the user over one of the program's windows.

#include <functional>

#include "toolkit/types.h"

namespace tk {

class Form;

// Shows text in a small window-modal message box titled title over owner,
// with the system's OK button, and returns at once; the box closes itself
// when the user presses OK, and closed runs then. An owner that is not
// loaded leaves the box on its own.
void showMessage(Form& owner, const Text& title, const Text& text,
                 std::function<void()> closed = {});

}  // namespace tk
