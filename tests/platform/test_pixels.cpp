// The canvas and its bitmap's pixels, with no toolkit: drawing, copying,
// clipping, resizing and the device pixel model, and the bitmap reader and
// resources behind the tile sheet. Text comes from the stand-in in
// TextStandIn.cpp (the real glyphs are tested in test_graphics.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "platform/PixelsTesting.h"

namespace {

// The same byte in all three channels, so it reads alike in TColor and in device order.
constexpr TColor kGrey = 0x00808080;
// Red sits in the lowest byte of a TColor but above green and blue in a device pixel, so this
// colour is 0xFFFF0000 there.
constexpr TColor kRed = 0x000000FF;

// Later tests lean on these defaults: LinesContinueFromThePenPosition expects black without
// setting a pen, and several others read untouched pixels as clWhite.
TEST(Canvas, FreshCanvasHasWhiteBrushBlackPenAndSmallBlackFont) {
  TBitmap b;
  EXPECT_EQ(b.Canvas()->Brush.Color, clWhite);
  EXPECT_EQ(b.Canvas()->Pen.Color, clBlack);
  EXPECT_EQ(b.Canvas()->Font.Size, 8);
  EXPECT_EQ(b.Canvas()->Font.Color, clBlack);
}

TEST(Canvas, PixelsAreExactAndIgnoreOutsideWrites) {
  TBitmap b;
  b.SetSize(4, 3);
  TCanvas* c = b.Canvas();
  // 0x00123456 has three different bytes, so swapped channels would show. Black comes last and
  // stays at (3, 2) for the bounds check below.
  for (TColor color : {TColor(0x00123456), TColor(0x00FF00FF), clBlack}) {
    c->SetPixels(3, 2, color);
    EXPECT_EQ(c->Pixels(3, 2), color);
  }
  // One past the last column and one before the first: both writes must vanish rather than wrap
  // into a neighbouring row.
  c->SetPixels(4, 0, kRed);
  c->SetPixels(-1, 0, kRed);
  // Reading outside gives -1, which differs from every 0x00BBGGRR colour. The bounds are the
  // single pixel (3, 2), with right and bottom exclusive.
  EXPECT_EQ(c->Pixels(4, 0), TColor(-1));
  EXPECT_EQ(Painted(*c, clWhite), Rect(3, 2, 4, 3));
}

TEST(Canvas, FillRectExcludesRightAndBottomAndClips) {
  struct Case {
    TRect fill;
    TRect painted;
  };
  // Rectangles are half-open: {2, 3, 5, 7} fills columns 2 to 4 and rows 3 to 6. The last case has
  // no width, so nothing is painted whatever its height.
  constexpr Case cases[] = {
      {{2, 3, 5, 7}, {2, 3, 5, 7}},
      {{0, 0, 1, 1}, {0, 0, 1, 1}},
      {{-5, -5, 2, 2}, {0, 0, 2, 2}},
      {{8, 8, 40, 40}, {8, 8, 10, 10}},
      {{4, 4, 4, 9}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.fill.Left) + "," +
                 std::to_string(k.fill.Top));
    TBitmap b;
    b.SetSize(10, 10);
    b.Canvas()->Brush.Color = kRed;
    b.Canvas()->FillRect(k.fill);
    EXPECT_EQ(Painted(*b.Canvas(), clWhite), k.painted);
  }
}

TEST(Canvas, LineToDrawsOnePixelWideAndExcludesTheEndPoint) {
  struct Case {
    int x0, y0, x1, y1;
    TRect painted;
  };
  // Leaving out the end point shifts the bounds with the direction: from 9 to 2 the pixels are 9
  // down to 3, hence {3, 5, 10, 6}, while from 2 to 9 they are 2 to 8.
  constexpr Case cases[] = {
      {2, 5, 9, 5, {2, 5, 9, 6}},   // horizontal, rightwards
      {9, 5, 2, 5, {3, 5, 10, 6}},  // horizontal, leftwards
      {4, 1, 4, 8, {4, 1, 5, 8}},   // vertical
      {0, 0, 5, 5, {0, 0, 5, 5}},   // diagonal
      {3, 3, 3, 3, {}},             // a zero-length line draws nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x0) + "," + std::to_string(k.y0) + " to " +
                 std::to_string(k.x1) + "," + std::to_string(k.y1));
    TBitmap b;
    b.SetSize(12, 12);
    TCanvas* c = b.Canvas();
    c->Pen.Color = kRed;
    c->MoveTo(k.x0, k.y0);
    c->LineTo(k.x1, k.y1);
    EXPECT_EQ(Painted(*c, clWhite), k.painted);
    // A zero-length line starts where it ends, so its start stays white and the first check would
    // not hold for it.
    if (!k.painted.IsEmpty()) {
      EXPECT_EQ(c->Pixels(k.x0, k.y0), kRed);
      EXPECT_EQ(c->Pixels(k.x1, k.y1), clWhite);
    }
  }
}

TEST(Canvas, LinesContinueFromThePenPosition) {
  TBitmap b;
  b.SetSize(8, 8);
  TCanvas* c = b.Canvas();
  c->MoveTo(1, 1);
  // Excludes (5, 1) but leaves the pen there, so the next LineTo paints that corner once and the
  // two lines join without a gap.
  c->LineTo(5, 1);
  c->LineTo(5, 6);
  EXPECT_EQ(c->Pixels(4, 1), clBlack);
  EXPECT_EQ(c->Pixels(5, 1), clBlack);  // drawn as the second line's start
  EXPECT_EQ(c->Pixels(5, 5), clBlack);
  EXPECT_EQ(c->Pixels(5, 6), clWhite);
}

TEST(Canvas, CopyRectCopiesPixelForPixel) {
  TBitmap src;
  src.SetSize(8, 8);
  // Every pixel gets its own colour, at most 7 * 30 = 210 per channel, and none is white. A copy
  // shifted by one pixel would differ, and Painted sees the whole copied area.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      src.Canvas()->SetPixels(x, y, RGBColor(x * 30, y * 30, 7));
  TBitmap dst;
  dst.SetSize(20, 20);
  dst.Canvas()->CopyRect(Rect(10, 12, 14, 15), src.Canvas(), Rect(2, 3, 6, 6));
  EXPECT_EQ(Painted(*dst.Canvas(), clWhite), Rect(10, 12, 14, 15));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst.Canvas()->Pixels(10 + x, 12 + y),
                src.Canvas()->Pixels(2 + x, 3 + y));
}

TEST(Canvas, CopyRectClipsAtEveryEdgeKeepingPixelsAligned) {
  TBitmap src;
  src.SetSize(4, 4);
  src.Canvas()->SetPixels(0, 0, kRed);
  src.Canvas()->SetPixels(3, 3, kGrey);
  TBitmap dst;
  dst.SetSize(5, 5);
  // Half the destination hangs off the top-left corner.
  dst.Canvas()->CopyRect(Rect(-2, -2, 2, 2), src.Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(dst.Canvas()->Pixels(1, 1), kGrey);
  EXPECT_EQ(Painted(*dst.Canvas(), clWhite), Rect(1, 1, 2, 2));
  // And off the bottom-right corner.
  dst.Canvas()->CopyRect(Rect(4, 4, 8, 8), src.Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(dst.Canvas()->Pixels(4, 4), kRed);
}

TEST(Canvas, CopyRectWithinOneCanvasReadsEveryPixelBeforeOverwritingIt) {
  struct Case {
    const char* name;
    TRect dest;
  };
  // The source is (4, 4) - (12, 12); each destination overlaps it.
  constexpr Case cases[] = {
      {"down", {4, 7, 12, 15}},       {"up", {4, 1, 12, 9}},
      {"right", {7, 4, 15, 12}},      {"left", {1, 4, 9, 12}},
      {"down right", {6, 6, 14, 14}},
  };
  const TRect source = Rect(4, 4, 12, 12);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmap b;
    b.SetSize(16, 16);
    TCanvas* c = b.Canvas();
    // Colours are unique, up to 15 * 16 = 240 per channel, so a pixel read after being overwritten
    // cannot pass for the right one.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        c->SetPixels(x, y, RGBColor(x * 16, y * 16, 9));
    // The copy changes its own source, so the expected colours must come from a separate bitmap
    // taken beforehand.
    TBitmap before;
    before.Assign(b);
    c->CopyRect(k.dest, c, source);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(c->Pixels(k.dest.Left + x, k.dest.Top + y),
                  before.Canvas()->Pixels(source.Left + x, source.Top + y))
            << x << "," << y;
  }
}

TEST(Canvas, ReportsTheBoundsOfEverythingDrawnUntilTaken) {
  TBitmap b;
  b.SetSize(32, 32);
  TCanvas* c = b.Canvas();
  // Taking the bounds also clears them. Without this call the resize would still be pending and
  // hide what the drawing below reports.
  EXPECT_EQ(c->TakeChanged(), Rect(0, 0, 32, 32)) << "the new size";
  int calls = 0;
  c->OnChanged = [&] { ++calls; };

  // Drawing that clips away to nothing must leave the bounds empty and raise no notification.
  c->FillRect(Rect(40, 40, 50, 50));  // wholly outside
  c->SetPixels(-1, 3, kRed);
  EXPECT_TRUE(c->TakeChanged().IsEmpty());
  EXPECT_EQ(calls, 0);

  c->SetPixels(3, 4, clWhite);  // drawn, though the colour stays the same
  c->Brush.Color = kGrey;
  c->FillRect(Rect(10, 10, 12, 40));  // clipped at the bottom
  c->MoveTo(30, 1);
  c->LineTo(30, 2);
  EXPECT_EQ(calls, 1) << "once until the bounds are taken";
  // The union of the pixel (3, 4), the fill clipped to (10, 10) - (12, 32) and the one-pixel line
  // at (30, 1). Left comes from the pixel, top and right from the line, bottom from the fill.
  EXPECT_EQ(c->TakeChanged(), Rect(3, 1, 31, 32));
  EXPECT_TRUE(c->TakeChanged().IsEmpty());

  // The bounds were taken above, so this drawing notifies again; text reports its whole box, not
  // just its ink.
  c->TextOut(2, 10, "45");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(c->TakeChanged(),
            Rect(2, 10, 2 + c->TextWidth("45"), 10 + c->TextHeight("45")));
  b.SetSize(8, 40);
  EXPECT_EQ(c->TakeChanged(), Rect(0, 0, 8, 40));
}

TEST(Canvas, TextOutClipsAtTheEdgesKeepingItsPixelsInPlace) {
  const std::string text = "得分:45";
  TBitmap whole;
  whole.SetSize(100, 30);
  whole.Canvas()->Brush.Color = kGrey;
  whole.Canvas()->TextOut(10, 10, text);
  const int w = whole.Canvas()->TextWidth(text);
  const int h = whole.Canvas()->TextHeight(text);
  // Only Left and Top are used, as the text's position: the first hangs off the top left, the
  // second starts near the right edge.
  for (const TRect& at : {Rect(-6, -4, 0, 0), Rect(40, 12, 0, 0)}) {
    SCOPED_TRACE(std::to_string(at.Left) + "," + std::to_string(at.Top));
    TBitmap part;
    part.SetSize(50, 20);
    part.Canvas()->Brush.Color = kGrey;
    part.Canvas()->TextOut(at.Left, at.Top, text);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 50; ++x) {
        // Maps a pixel of the clipped bitmap to the same spot of the text in the whole one. With
        // the text at -6, x = 0 gives wx = 16, the text's seventh column.
        const int wx = x - at.Left + 10, wy = y - at.Top + 10;
        // Outside the text's box the mapped point may miss the whole bitmap, as x = 0 with the
        // text at 40 gives wx = -30, so white is expected there without a lookup.
        const bool inText = wx >= 10 && wy >= 10 && wx < 10 + w && wy < 10 + h;
        ASSERT_EQ(part.Canvas()->Pixels(x, y),
                  inText ? whole.Canvas()->Pixels(wx, wy) : clWhite)
            << x << "," << y;
      }
  }
}

TEST(Bitmap, ResizingKeepsTheCanvasAndThePixelsThatFit) {
  TBitmap b;
  TCanvas* c = b.Canvas();
  b.SetWidth(10);
  b.SetHeight(6);
  EXPECT_EQ(b.Canvas(), c);
  EXPECT_EQ(c->Width(), 10);
  EXPECT_EQ(c->Height(), 6);
  c->SetPixels(2, 2, kRed);
  // (2, 2) is the last pixel that fits 3 x 3. Growing again must keep it and fill the new area
  // with white.
  b.SetSize(3, 3);
  b.SetSize(5, 5);
  EXPECT_EQ(b.Canvas(), c);
  EXPECT_EQ(c->Pixels(2, 2), kRed);
  EXPECT_EQ(c->Pixels(4, 4), clWhite);
}

TEST(Bitmap, LoadsNumberedResourcesAndNamesAMissingOne) {
  TBitmap b;
  b.LoadFromResourceID(101);
  EXPECT_EQ(b.Width(), 64);
  EXPECT_EQ(b.Height(), 64);

  TBitmap missing;
  missing.SetSize(2, 2);
  // Caught by hand rather than with EXPECT_THROW, so that the message can be checked for the
  // missing number.
  try {
    missing.LoadFromResourceID(4242);
    FAIL() << "no error for a missing resource";
  } catch (const EResNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("4242"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(missing.Width(), 2) << "left as it was";
}

TEST(Picture, AssigningCopiesAndNotifies) {
  TPicture p;
  int changes = 0;
  p.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &p);
    ++changes;
  };
  TBitmap b;
  b.SetSize(6, 4);
  b.Canvas()->SetPixels(1, 1, kRed);
  p.SetBitmap(&b);
  EXPECT_EQ(changes, 1);
  // Changes only the source bitmap: the picture keeps its red pixel, and the count below shows
  // that no notification came from here.
  b.Canvas()->SetPixels(1, 1, kGrey);
  EXPECT_EQ(p.Bitmap()->Canvas()->Pixels(1, 1), kRed) << "a copy of its own";
  EXPECT_NE(p.Bitmap(), &b);

  p.Bitmap()->SetWidth(9);
  EXPECT_EQ(changes, 2) << "a change of the held bitmap notifies too";
}

// ------------------------------------------------ at a device pixel ratio

constexpr double kRatios[] = {1, 1.25, 1.5, 1.75, 2, 3};
const std::string kScore = "得分:45";

// Where the scene's text and tiles stand, in logical pixels.
constexpr int kTextX = 1, kTextY = 0;
// Corners are multiples of 16, so they fall on whole device pixels at every ratio used: 16 becomes
// 20, 24 and 28 at 1.25, 1.5 and 1.75. Two tiles touch and one stands apart.
constexpr TRect kTiles[] = {
    {16, 16, 32, 32}, {32, 16, 48, 32}, {64, 32, 80, 48}};

// One picture drawn with every operation: tile 5 of the sheet copied twice
// and once set pixel by pixel, a fill, straight and slanting lines and the
// score text, on a 96 x 64 canvas.
void DrawScene(TBitmap& b) {
  TBitmap sheet;
  sheet.LoadFromResourceID(101);
  const TCanvas* tiles = sheet.Canvas();
  b.SetSize(96, 64);
  TCanvas* c = b.Canvas();
  // The sheet has 64 / 16 = 4 tiles to a row, so tile 5, counted from 0, is at column 1, row 1.
  c->CopyRect(kTiles[0], tiles, Rect(16, 16, 32, 32));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      c->SetPixels(kTiles[1].Left + x, kTiles[1].Top + y,
                   tiles->Pixels(16 + x, 16 + y));
  c->CopyRect(kTiles[2], tiles, Rect(16, 16, 32, 32));
  c->Brush.Color = kGrey;
  c->FillRect(Rect(0, 36, 10, 41));
  // TextOut fills its box with the brush, so the grey must not carry over to the score.
  c->Brush.Color = clWhite;
  c->Pen.Color = kRed;
  c->MoveTo(0, 56);
  c->LineTo(40, 56);
  c->MoveTo(48, 34);
  c->LineTo(48, 64);
  c->MoveTo(84, 50);
  c->LineTo(94, 60);
  c->TextOut(kTextX, kTextY, kScore);
}

// The device pixels [r * from, r * to) of a logical span whose ends fall on
// whole device pixels.
int Device(int logical, double ratio) {
  return int(std::lround(logical * ratio));
}

TPixels Part(const TPixels& image, const TRect& logical, double ratio) {
  const int x = Device(logical.Left, ratio), y = Device(logical.Top, ratio);
  // The size is the difference of the converted edges, so parts that touch in logical pixels also
  // touch in device pixels.
  return image.Copy(x, y, Device(logical.Right, ratio) - x,
                    Device(logical.Bottom, ratio) - y);
}

// Pixel (x, y) of a picture, 0xAARRGGBB.
std::uint32_t Pixel(const TPixels& image, int x, int y) {
  return image.Row(y)[x];
}

TEST(CanvasAtARatio, PixelsAnswerForTheLogicalPixelAtEveryRatio) {
  TBitmap plain;
  DrawScene(plain);
  for (double ratio : kRatios) {
    SCOPED_TRACE(ratio);
    TBitmap b;
    b.SetRatio(ratio);
    DrawScene(b);
    // The logical picture must not depend on the ratio, text included; only the device picture may
    // differ.
    EXPECT_EQ(b.Canvas()->Snapshot(), plain.Canvas()->Snapshot());
    EXPECT_EQ(b.Canvas()->Pixels(20, 20), plain.Canvas()->Pixels(20, 20));
    const TPixels device = b.Canvas()->DeviceSnapshot();
    EXPECT_EQ(device.Width, int(std::ceil(96 * ratio)));
    EXPECT_EQ(device.Height, int(std::ceil(64 * ratio)));
    EXPECT_EQ(device.Ratio, ratio);
  }
  EXPECT_EQ(plain.Canvas()->DeviceSnapshot(), plain.Canvas()->Snapshot())
      << "at 1 the device picture is the picture";
}

TEST(CanvasAtARatio, ANewRatioShowsWhatDrawingAtItWouldHaveShown) {
  for (double ratio : kRatios) {
    SCOPED_TRACE(ratio);
    TBitmap there;
    there.SetRatio(ratio);
    DrawScene(there);
    for (double before : {1.0, 2.0, 1.5}) {
      SCOPED_TRACE(before);
      TBitmap moved;
      moved.SetRatio(before);
      DrawScene(moved);
      int changes = 0;
      // Discards the bounds left by DrawScene, and the handler is set only after drawing, so
      // whatever is reported below comes from SetRatio alone.
      moved.Canvas()->TakeChanged();
      moved.OnChange = [&](TObject*) { ++changes; };
      moved.SetRatio(ratio);
      EXPECT_EQ(moved.Canvas()->DeviceSnapshot(),
                there.Canvas()->DeviceSnapshot());
      EXPECT_TRUE(moved.Canvas()->TakeChanged().IsEmpty()) << "no drawing";
      EXPECT_EQ(changes, 0);
    }
  }
}

TEST(CanvasAtARatio, AtWholeRatiosEveryLogicalPixelButTextIsAWholeSquare) {
  for (int ratio : {2, 3}) {
    SCOPED_TRACE(ratio);
    TBitmap b;
    b.SetRatio(ratio);
    DrawScene(b);
    const TCanvas* c = b.Canvas();
    const TPixels device = c->DeviceSnapshot();
    // The text is left out of the comparison because it is rasterised at device resolution, so its
    // edges may fall inside a logical pixel's square.
    const TRect text = Rect(kTextX, kTextY, kTextX + c->TextWidth(kScore),
                            kTextY + c->TextHeight(kScore));
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) {
        if (x >= text.Left && x < text.Right && y >= text.Top &&
            y < text.Bottom)
          continue;
        // Turns a TColor into an opaque device pixel by moving red from the lowest byte to the
        // third.
        const std::uint32_t want =
            0xFF000000u | GetRValue(c->Pixels(x, y)) << 16 |
            GetGValue(c->Pixels(x, y)) << 8 | GetBValue(c->Pixels(x, y));
        for (int dy = 0; dy < ratio; ++dy)
          for (int dx = 0; dx < ratio; ++dx)
            ASSERT_EQ(Pixel(device, ratio * x + dx, ratio * y + dy), want)
                << x << "," << y;
      }
  }
}

TEST(CanvasAtARatio, AtFractionalRatiosTilesLookAlikeAndEveryPixelHasOneShare) {
  for (double ratio : {1.25, 1.5, 1.75}) {
    SCOPED_TRACE(ratio);
    TBitmap b;
    b.SetRatio(ratio);
    DrawScene(b);
    const TPixels device = b.Canvas()->DeviceSnapshot();
    // Copied or set pixel by pixel, anywhere: the same tile.
    const TPixels first = Part(device, kTiles[0], ratio);
    EXPECT_EQ(first.Width, Device(16, ratio));
    for (const TRect& t : kTiles) EXPECT_EQ(Part(device, t, ratio), first);

    // A one-pixel line at every phase against the device grid: each takes
    // the same ink, `ratio` device pixels' worth, so no row doubles.
    TBitmap lines;
    lines.SetRatio(ratio);
    lines.SetSize(40, 8);
    TCanvas* c = lines.Canvas();
    c->Pen.Color = clBlack;
    // Steps of 5 walk through the phases: at 1.25 the lines start at 10, 16.25, 22.5, 28.75 and 35
    // device pixels.
    for (int x = 8; x < 32; x += 5) {
      c->MoveTo(x, 0);
      c->LineTo(x, 8);
    }
    const TPixels shown = c->DeviceSnapshot();
    // The row halfway down, for example 10 / 2 = 5 at 1.25, clear of the line's ends.
    const int row = Device(4, 2 * ratio) / 2;
    for (int x = 8; x < 32; x += 5) {
      SCOPED_TRACE(x);
      double ink = 0;
      // Sums darkness over the line and one logical pixel on either side, since a fractional edge
      // spreads into its neighbours. Lines are 5 apart, so no other line's ink is counted.
      for (int d = int(std::floor((x - 1) * ratio));
           d < int(std::ceil((x + 2) * ratio)); ++d)
        ink += (255 - int(Pixel(shown, d, row) >> 8 & 0xFF)) / 255.0;
      // The tolerance leaves room for rounding each channel to 8 bits.
      EXPECT_NEAR(ink, ratio, 0.02);
    }
  }
}

TEST(CanvasAtARatio, TextDrawnOverIsNotBroughtBackByANewRatio) {
  struct Case {
    const char* name;
    TRect fill;
  };
  // The last case is the strictest: a single pixel inside the text is enough to give up sharper
  // text for all of it.
  constexpr Case cases[] = {
      {"wholly covered", {0, 0, 80, 24}},
      {"left half covered", {0, 0, 12, 24}},
      {"one pixel drawn over", {3, 3, 4, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmap b;
    b.SetSize(80, 24);
    TCanvas* c = b.Canvas();
    c->TextOut(0, 0, kScore);
    c->Brush.Color = kGrey;
    c->FillRect(k.fill);
    // Must follow the fill: the text and what covers it are drawn at ratio 1, and only then is the
    // device picture made anew.
    b.SetRatio(2);
    // What shows is the logical picture, enlarged: neither the old text
    // over the fill nor sharper text beside it.
    const TPixels device = c->DeviceSnapshot();
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 80; ++x) {
        const TColor p = c->Pixels(x, y);
        const std::uint32_t want =
            0xFF000000u | GetRValue(p) << 16 | GetGValue(p) << 8 | GetBValue(p);
        // Samples the lower right device pixel of each 2 x 2 square.
        ASSERT_EQ(Pixel(device, 2 * x + 1, 2 * y + 1), want) << x << "," << y;
      }
  }
}

}  // namespace
