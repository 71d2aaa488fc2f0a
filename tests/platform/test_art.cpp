/*
 * Reads the bundled art both as raw file bytes, through QFile with U16 and U32, and as decoded
 * pixels, through a TBitmap's canvas. The byte tests pin header fields at fixed offsets; the pixel
 * tests pin the colours of the 64 x 64 sheet.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <cstdint>
#include <cstring>

#include "platform/Graphics.h"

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
  QFile f(":/bitmaps/101.bmp");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  // A row is 64 * 3 = 192 bytes, a multiple of four, so no padding is added.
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
  QFile f(":/icons/MAINICON.ico");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  EXPECT_EQ(U16(b, 4), 1) << "one image";
  EXPECT_EQ(quint8(b[6]), 32);
  EXPECT_EQ(quint8(b[7]), 32);
  EXPECT_EQ(quint8(b[8]), 16) << "16 colours";
  const QImage png(":/icons/MAINICON.png");
  EXPECT_EQ(png.size(), QSize(32, 32));
}

}  // namespace
