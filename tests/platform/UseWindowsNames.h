// The uses behind TWindowsNames, for the end of a file that has included
// <windows.h> and all our headers in an order of its own: the same text
// then means what that order makes of it.
#pragma once

#include <Qt>

#include "WindowsNames.h"
#include "platform/Graphics.h"
#include "platform/Keys.h"
#include "platform/Resources.h"
#include "platform/Types.h"
#include "platform/qt/Keys.h"

static_assert(VK_RETURN == 13 && VK_SPACE == 32 && VK_LEFT == 37 &&
              VK_DOWN == 40);

namespace {

TWindowsNames UseWindowsNames() {
  TBitmap b;
  b.SetSize(40, 30);
  TCanvas* c = b.Canvas();
  c->Brush.Color = RGBColor(1, 2, 3);
  c->TextOut(0, 0, "W");
  const TColor rgb = RGBColor(1, 2, 3);
  return {{{VK_RETURN, VirtualKey(Qt::Key_Return)},
           {VK_SPACE, VirtualKey(Qt::Key_Space)},
           {VK_ESCAPE, VirtualKey(Qt::Key_Escape)},
           {VK_LEFT, VirtualKey(Qt::Key_Left)},
           {VK_UP, VirtualKey(Qt::Key_Up)},
           {VK_RIGHT, VirtualKey(Qt::Key_Right)},
           {VK_DOWN, VirtualKey(Qt::Key_Down)},
           {VK_F1, VirtualKey(Qt::Key_F1)}},
          GetRValue(rgb),
          GetGValue(rgb),
          GetBValue(rgb),
          (GetRValue)(rgb),
          (GetGValue)(rgb),
          (GetBValue)(rgb),
          c->Pixels(0, 0),
          c->Pixels(c->TextWidth("W"), 0),
          FindResource("BITMAP", "101").size()};
}

}  // namespace
