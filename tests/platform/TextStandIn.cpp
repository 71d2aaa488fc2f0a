// The toolkit's text (platform/Text.h) for the core's tests, which link no
// toolkit: a box of known pixels for each text, sized as a font of that
// size would be, so that the canvas's handling of text boxes (placing,
// clipping, drawing over, rasterising anew at a ratio) is tested exactly.
//
// Each character (a UTF-8 code point) is one em wide; the line is an em and
// a quarter high, its baseline at the em. Ink covers every third diagonal
// of device pixels above the baseline: a box rasterised at a ratio is no
// enlargement of the one at 1, as the toolkit's hinted glyphs are not.
#include <cstdint>
#include <vector>

#include "platform/Text.h"

namespace {

int Em(const TFont& Font) { return (Font.Size * 96 + 36) / 72; }

std::uint32_t Opaque(TColor c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

}  // namespace

TTextSize MeasureText(const std::string& Text, const TFont& Font) {
  int characters = 0;
  for (unsigned char c : Text) characters += (c & 0xC0) != 0x80;
  const int em = Em(Font);
  return {characters * em, em + em / 4, em};
}

TPixels RasterText(const std::string& Text, const TFont& Font, TColor Paper,
                   double Ratio) {
  const TTextSize size = MeasureText(Text, Font);
  const int w = DeviceCeil(size.Width, Ratio),
            h = DeviceCeil(size.Height, Ratio);
  if (w <= 0 || h <= 0) return TPixels{};
  TPixels box{w, h, Ratio, std::vector<std::uint32_t>(std::size_t(w) * h)};
  const int baseline = DeviceRound(size.Ascent, Ratio);
  for (int y = 0; y < box.Height; ++y)
    for (int x = 0; x < box.Width; ++x)
      box.Row(y)[x] =
          Opaque(y < baseline && (x + y) % 3 == 0 ? Font.Color : Paper);
  return box;
}
