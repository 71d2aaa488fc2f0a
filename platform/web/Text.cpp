// The canvas's text (Text.h) in the browser: measured and drawn by a 2D
// canvas of the page's own (dom.js), in the faces the page carries, and
// made crisp there: a pixel is ink where the glyphs cover a third of it or
// more.
#include "platform/Text.h"

#include "platform/web/Elements.h"

namespace {

// TColor ($00BBGGRR) as an opaque 0xAARRGGBB pixel.
std::uint32_t Pixel(TColor c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

}  // namespace

TTextSize MeasureText(const std::string& Text, const TFont& Font) {
  const std::string css = CssFont(Font);
  int out[3] = {};
  zw_measure(css.data(), int(css.size()), Text.data(), int(Text.size()), out);
  return {out[0], out[1] + out[2], out[1]};
}

TPixels RasterText(const std::string& Text, const TFont& Font, TColor Paper,
                   double Ratio) {
  const TTextSize size = MeasureText(Text, Font);
  TPixels box = TextBox(size, Ratio);
  if (box.IsNull()) return box;
  // At the device size, so that the glyphs are drawn for the device grid.
  const std::string css = CssFont(Font, Ratio);
  zw_raster(css.data(), int(css.size()), Text.data(), int(Text.size()),
            box.Width, box.Height, DeviceRound(size.Ascent, Ratio),
            (Font.Style & fsUnderline) != 0, Pixel(Font.Color), Pixel(Paper),
            box.Bits.data());
  return box;
}
