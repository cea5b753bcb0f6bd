#pragma once
// A message for the user over one of the program's windows.

#include "toolkit/types.h"

namespace tk {

class Form;

// Shows text in a small window-modal message box titled title over owner,
// with the system's OK button, and returns at once; the box closes itself
// when the user presses OK.
void showMessage(Form& owner, const Text& title, const Text& text);

}  // namespace tk
