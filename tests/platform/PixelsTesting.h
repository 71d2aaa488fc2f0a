// What tests read of our pictures and canvases, with no toolkit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ios>
#include <ostream>

#include "platform/Graphics.h"
#include "platform/Pixels.h"

// How a failing test shows one of our pictures: its size, its ratio and a
// digest of its pixels, so that two pictures that differ show it (their
// bytes alone would say nothing).
inline void PrintTo(const TPixels& Pixels, std::ostream* Out) {
  std::uint64_t digest = 0xCBF29CE484222325u;  // FNV-1a
  for (std::uint32_t p : Pixels.Bits) digest = (digest ^ p) * 0x100000001B3u;
  *Out << Pixels.Width << " x " << Pixels.Height << " pixels at "
       << Pixels.Ratio << ", digest " << std::hex << digest << std::dec;
}

// Every pixel of the canvas that is not `background`, as a bounding box.
inline TRect Painted(const TCanvas& c, TColor background) {
  TRect box{};
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Pixels(x, y) != background) {
        if (box.IsEmpty()) box = Rect(x, y, x + 1, y + 1);
        box = Rect(std::min(box.Left, x), std::min(box.Top, y),
                   std::max(box.Right, x + 1), std::max(box.Bottom, y + 1));
      }
  return box;
}
