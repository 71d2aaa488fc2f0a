// Text: what the canvas asks of the toolkit to show text, the one part of
// drawing it does not do itself.
//
// The canvas measures a text, then lays the box the toolkit rasterised over
// its pictures (Graphics.h). A font's size is in points at 96 pixels per
// inch, so text measures the same on every screen; an empty face is a small
// sans-serif face that can show Chinese text; the glyphs are drawn without
// smoothing, crisp like the tiles. The toolkit's folder implements this:
// platform/qt/Text.cpp and platform/web/Text.cpp.
#pragma once

#include <algorithm>
#include <string>

#include "platform/Graphics.h"
#include "platform/Pixels.h"
#include "platform/Types.h"

// A text's box in logical pixels: its advance, the font's line height (the
// same for every text) and the height of the baseline in it.
struct TTextSize {
  int Width = 0;
  int Height = 0;
  int Ascent = 0;
};

// Text (UTF-8) measured in Font.
TTextSize MeasureText(const std::string& Text, const TFont& Font);

// A font's height in pixels at 96 per inch, rounded as the classic desktop
// does; at least 1.
inline int FontPixels(const TFont& Font) {
  return std::max(1, (Font.Size * 96 + 36) / 72);
}

// The box of a text measured as Size, at device pixel ratio Ratio, for
// RasterText to fill: DeviceCeil of each side, its pixels all 0; null when
// it has none.
inline TPixels TextBox(const TTextSize& Size, double Ratio) {
  TPixels box;
  box.Width = DeviceCeil(Size.Width, Ratio);
  box.Height = DeviceCeil(Size.Height, Ratio);
  box.Ratio = Ratio;
  if (box.IsNull()) return TPixels{};
  box.Bits.resize(std::size_t(box.Width) * box.Height);
  return box;
}

// Text (UTF-8) drawn in Font and its style, in Font.Color on Paper, in its box
// filled with Paper, at device pixel ratio Ratio (set in the result). At 1 the
// box is MeasureText's, the baseline at its Ascent. At any other ratio the box
// is that box's size in device pixels (DeviceCeil of each side) and the text is
// laid out anew there, with the font at its device size (its pixel height times
// the ratio, rounded), so that the glyphs are hinted to the device grid, the
// baseline at DeviceRound of the Ascent. Null when the box has no pixels.
TPixels RasterText(const std::string& Text, const TFont& Font, TColor Paper,
                   double Ratio);
