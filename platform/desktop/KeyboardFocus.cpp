#include "platform/KeyboardFocus.h"

// The desktop's window systems give the keyboard back themselves.
void KeepKeyboardFocus() {}
