// The canvas's text with the toolkit's real glyphs: measured, placed and
// rasterised in each style and at device resolution. The rest of the
// canvas is tested without a toolkit, in test_pixels.cpp.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/PixelsTesting.h"
#include "platform/qt/Pixels.h"

namespace {

constexpr TColor kGrey = 0x00808080;

const std::string kText = "Score 45";

TEST(Canvas, TextOutPlacesTheBrushFilledBoxAtItsTopLeft) {
  TBitmap b;
  b.SetSize(120, 40);
  TCanvas* c = b.Canvas();
  // A grey ground makes the white paper of the text box visible to Painted(), which is asked below
  // for whatever isn't grey.
  c->Brush.Color = kGrey;
  c->FillRect(Rect(0, 0, 120, 40));
  c->Brush.Color = clWhite;
  const std::string text = "得分:45";
  const int w = c->TextWidth(text);
  const int h = c->TextHeight(text);
  ASSERT_GT(w, 20);
  ASSERT_GE(h, 10);
  ASSERT_LE(h, 20) << "about 8 points";
  c->TextOut(5, 7, text);

  EXPECT_EQ(Painted(*c, kGrey), Rect(5, 7, 5 + w, 7 + h));
  int ink = 0;
  for (int y = 7; y < 7 + h; ++y)
    for (int x = 5; x < 5 + w; ++x) {
      // Just the two exact colours may appear; a smoothed glyph edge would bring greys and fail.
      const TColor p = c->Pixels(x, y);
      EXPECT_TRUE(p == clWhite || p == clBlack) << "crisp black on the brush";
      ink += p == clBlack;
    }
  EXPECT_GT(ink, 40) << "the Chinese characters are drawn, not boxes";
}

TEST(Canvas, FontSizeChangesTheText) {
  TBitmap b;
  TCanvas* c = b.Canvas();
  const int small = c->TextWidth("失败");
  c->Font.Size = 20;
  const int large = c->TextWidth("失败");
  // 20 / 8 is 2.5, so asking for more than double leaves some room for rounded glyph widths. Going
  // back to 8 must restore the first width, so no measure taken at 20 may linger.
  EXPECT_GT(large, small * 2);
  c->Font.Size = 8;
  EXPECT_EQ(c->TextWidth("失败"), small);
}

TEST(Canvas, FontStyleChangesTheText) {
  // The text in each style, drawn over the same text in plain: its ink,
  // and the rows that are ink from end to end.
  struct Drawn {
    int width = 0, ink = 0;
    std::vector<int> fullRows;
    std::vector<TColor> pixels;
  };
  const auto draw = [](TFontStyles style) {
    TBitmap b;
    b.SetSize(120, 30);
    TCanvas* c = b.Canvas();
    c->TextOut(0, 0, kText);
    c->Font.Style = style;
    c->TextOut(0, 0, kText);
    Drawn d;
    d.width = c->TextWidth(kText);
    for (int y = 0; y < c->TextHeight(kText); ++y) {
      int row = 0;
      for (int x = 0; x < d.width; ++x) {
        d.pixels.push_back(c->Pixels(x, y));
        row += c->Pixels(x, y) == clBlack;
      }
      d.ink += row;
      if (row >= d.width - 2) d.fullRows.push_back(y);
    }
    return d;
  };
  const Drawn plain = draw(0), bold = draw(fsBold), italic = draw(fsItalic),
              underline = draw(fsUnderline);
  EXPECT_TRUE(plain.fullRows.empty());
  EXPECT_GT(bold.ink, plain.ink) << "heavier strokes";
  EXPECT_GE(bold.width, plain.width);
  EXPECT_NE(italic.pixels, plain.pixels) << "slanted";
  EXPECT_EQ(underline.fullRows.size(), 1u) << "one line under the text";
  EXPECT_GT(underline.ink, plain.ink);
}

// ------------------------------------------------ at a device pixel ratio

const std::string kScore = "得分:45";

// The device pixels [r * from, r * to) of a logical span whose ends fall on
// whole device pixels.
int Device(int logical, double ratio) {
  // 16 at 1.75 gives 28. A product between two device pixels goes to the nearest, halves away from
  // zero, so 1 at 1.5 would give 2.
  return int(std::lround(logical * ratio));
}

TEST(CanvasAtARatio, TextIsRasterisedAtDeviceResolution) {
  for (double ratio : {1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    TBitmap b;
    b.SetRatio(ratio);
    b.SetSize(80, 24);
    TCanvas* c = b.Canvas();
    c->TextOut(0, 0, kScore);
    const QImage device = ToQImage(c->DeviceSnapshot());
    const int w = Device(c->TextWidth(kScore), ratio);
    const int h = Device(c->TextHeight(kScore), ratio);
    int ink = 0, logicalInk = 0, finer = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb p = device.pixel(x, y) & 0xFFFFFF;
        ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << "crisp ink on the paper";
        ink += p == 0;
        // A glyph edge inside a square of device pixels that one logical
        // pixel would cover whole: no enlargement of the 1x text has that.
        if (ratio == 2 && x % 2 == 1 && y % 2 == 0)
          finer += device.pixel(x, y) != device.pixel(x - 1, y) ||
                   device.pixel(x, y) != device.pixel(x, y + 1);
      }
    for (int y = 0; y < c->TextHeight(kScore); ++y)
      for (int x = 0; x < c->TextWidth(kScore); ++x)
        logicalInk += c->Pixels(x, y) == clBlack;
    EXPECT_GT(ink, logicalInk * ratio * ratio / 2) << "the text, grown";
    if (ratio == 2) {
      EXPECT_GT(finer, 10);
    }
  }
}

TEST(CanvasAtARatio, ResizingKeepsTheTextSharp) {
  TBitmap b;
  b.SetRatio(2);
  b.SetSize(80, 24);
  b.Canvas()->TextOut(0, 0, kScore);
  const QImage before =
      ToQImage(b.Canvas()->DeviceSnapshot()).copy(0, 0, 160, 48);
  b.SetSize(120, 40);
  EXPECT_EQ(ToQImage(b.Canvas()->DeviceSnapshot()).copy(0, 0, 160, 48), before);
  EXPECT_EQ(ToQImage(b.Canvas()->DeviceSnapshot()).pixel(200, 60), 0xFFFFFFFFu);
}

TEST(CanvasAtARatio, ANewRatioRasterisesTheTextAsDrawingAtItWould) {
  for (double ratio : {1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    TBitmap there;
    there.SetRatio(ratio);
    there.SetSize(80, 24);
    there.Canvas()->TextOut(3, 2, kScore);
    for (double before : {1.0, 2.0, 1.25}) {
      SCOPED_TRACE(before);
      TBitmap moved;
      moved.SetRatio(before);
      moved.SetSize(80, 24);
      moved.Canvas()->TextOut(3, 2, kScore);
      moved.SetRatio(ratio);
      EXPECT_EQ(ToQImage(moved.Canvas()->DeviceSnapshot()),
                ToQImage(there.Canvas()->DeviceSnapshot()));
    }
  }
}

}  // namespace
