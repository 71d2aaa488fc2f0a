// Qt's keys as the virtual-key codes of Keys.h. Pure functions.
#pragma once

#include <cstdint>

#include "platform/Keys.h"

// The virtual-key code of the toolkit key QtKey (a Qt::Key value). Keypad
// tells whether the key came from the numeric keypad: keypad digits have
// codes of their own, keypad Enter is Enter like Return. 0 when the key has
// no code.
std::uint16_t VirtualKey(int QtKey, bool Keypad = false);

// The modifier set of the toolkit modifiers QtModifiers (a
// Qt::KeyboardModifiers value).
TShiftState ShiftState(unsigned QtModifiers);
