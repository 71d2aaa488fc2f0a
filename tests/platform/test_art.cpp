// The art the program carries, as the game and the toolkit read it.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstdint>
#include <cstring>

#include "platform/Bmp.h"
#include "platform/Graphics.h"
#include "platform/PixelsTesting.h"
#include "platform/qt/Pixels.h"
#include "platform/qt/Resources.h"

namespace {

std::uint32_t U32(const QByteArray& b, int at) {
  // Copying with memcpy allows an unaligned offset such as 10. The value takes the host's byte
  // order, so the expectations need a little-endian machine.
  std::uint32_t v;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}
std::uint16_t U16(const QByteArray& b, int at) {
  std::uint16_t v;
  std::memcpy(&v, b.constData() + at, 2);
  return v;
}

TEST(Art, TileSheetIsAnUncompressedBottomUp24BitBitmapWithoutPalette) {
  const QByteArray b = ResourceBytes("BITMAP", "101");
  ASSERT_EQ(b.size(), 54 + 64 * 64 * 3);
  EXPECT_EQ(b.left(2), QByteArray("BM"));
  EXPECT_EQ(U32(b, 10), 54u) << "pixels follow the headers: no colour table";
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(int(U32(b, 18)), 64);
  EXPECT_EQ(int(U32(b, 22)), 64) << "positive height: bottom-up";
  EXPECT_EQ(U16(b, 28), 24);
  EXPECT_EQ(U32(b, 30), 0u) << "uncompressed";
  EXPECT_EQ(U32(b, 46), 0u) << "no colours used from a table";
}

TEST(Art, TileSheetHasNoPixelOfTheTransparentKey) {
  TBitmap sheet;
  sheet.LoadFromResourceID(101);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_NE(sheet.Canvas()->Pixels(x, y), TColor(0x00FF00FF))
          << x << "," << y;
}

TEST(Art, PieceTilesDifferFromEachOtherAndFromTheHeap) {
  TBitmap sheet;
  sheet.LoadFromResourceID(101);
  // The inner rectangle's middle pixel carries each tile's colour.
  auto centre = [&](int t) {
    // Four 16-pixel tiles to a row: tile 6 is read at (40, 24).
    return sheet.Canvas()->Pixels(t % 4 * 16 + 8, t / 4 * 16 + 8);
  };
  for (int a = 0; a < 16; ++a)
    for (int b = a + 1; b < 16; ++b)
      EXPECT_NE(centre(a), centre(b)) << "tiles " << a << " and " << b;
}

TEST(Art, IconIsOne32PixelImage) {
  QFile f(ZELVORA_ICO);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ZELVORA_ICO;
  const QByteArray b = f.readAll();
  EXPECT_EQ(U16(b, 4), 1) << "one image";
  EXPECT_EQ(quint8(b[6]), 32);
  EXPECT_EQ(quint8(b[7]), 32);
  EXPECT_EQ(quint8(b[8]), 16) << "16 colours";
  const QImage png = ResourceImage("ICON", "MAINICON");
  EXPECT_EQ(png.size(), QSize(32, 32));
}

// The bitmaps as our reader gives them and as the toolkit's own decoder
// does: the tile sheet pixel for pixel, the icon's bitmap with the PNG's
// pixels and alpha, which is none or whole.
TEST(Art, OurBitmapReaderAgreesWithTheToolkitsDecoders) {
  const TPixels sheet = ReadBmp(FindResource("BITMAP", "101"));
  EXPECT_EQ(
      ToQImage(sheet),
      ResourceImage("BITMAP", "101").convertToFormat(QImage::Format_RGB32));

  const TPixels icon = ReadBmp(FindResource("BITMAP", "MAINICON"));
  const QImage png =
      ResourceImage("ICON", "MAINICON").convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.Width, png.width());
  ASSERT_EQ(icon.Height, png.height());
  for (int y = 0; y < icon.Height; ++y)
    for (int x = 0; x < icon.Width; ++x) {
      const std::uint32_t p = icon.Row(y)[x];
      ASSERT_EQ(p, png.pixel(x, y)) << x << "," << y;
      ASSERT_TRUE(p >> 24 == 0 || p >> 24 == 0xFF) << x << "," << y;
    }
}

}  // namespace
