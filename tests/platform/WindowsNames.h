// What a file that includes both <windows.h> and our headers makes of the
// names that both define (the VK_ codes, GetRValue and kin, TextOut,
// FindResource),
// worked out in two files: test_windows_first.cpp includes <windows.h>
// before our headers, test_windows_after.cpp after them. That those files
// compile and link is half the check; the values are the other half.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Types.h"

struct TWindowsNames {
  // A VK_ name's value beside VirtualKey() of the Qt key it names.
  std::vector<std::pair<int, int>> keys;
  // The channels of RGBColor(1, 2, 3), through the names called plainly
  // (<windows.h>'s macros from where it was included on) and in parentheses
  // (ours, always).
  int r, g, b;
  int ourR, ourG, ourB;
  // After TextOut drew "W" at (0, 0) on a white canvas with a brush of
  // RGBColor(1, 2, 3): the pixel there (the text's box) and the one just
  // right of the box.
  TColor paper;
  TColor beyond;
  // The size of the tile sheet's file, found by FindResource.
  std::size_t sheetBytes;
};

TWindowsNames WindowsFirst();
TWindowsNames WindowsAfter();
