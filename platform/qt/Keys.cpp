/*
 * Translates toolkit keys and modifiers into virtual-key codes and shift sets, by arithmetic where
 * both numberings run in step and by a switch for the rest.
 */
#include "platform/qt/Keys.h"

#include <Qt>

std::uint16_t VirtualKey(int QtKey, bool Keypad) {
  // Qt's digit and letter keys have their ASCII values, as the virtual-key codes do, so they pass
  // unchanged; only a keypad digit moves, 7 becoming VK_NUMPAD0 + 7.
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
    return std::uint16_t(Keypad ? VK_NUMPAD0 + (QtKey - Qt::Key_0) : QtKey);
  if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return std::uint16_t(QtKey);
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
    return std::uint16_t(VK_F1 + (QtKey - Qt::Key_F1));
  switch (QtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; the Shift is still told by ShiftState().
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Pause:
      return VK_PAUSE;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    default:
      return 0;
  }
}

TShiftState ShiftState(unsigned QtModifiers) {
  // Modifiers other than these three, such as Meta or the keypad flag, are dropped.
  TShiftState s = 0;
  if (QtModifiers & Qt::ShiftModifier) s |= ssShift;
  if (QtModifiers & Qt::AltModifier) s |= ssAlt;
  if (QtModifiers & Qt::ControlModifier) s |= ssCtrl;
  return s;
}
