// Pixels: a picture of our own, with no toolkit behind it, and where a
// logical pixel's edges fall on a screen of another device pixel ratio.
//
// The canvas (Graphics.h) draws on these pictures and gives them out; a
// toolkit shows them. An opaque pixel, 0xFFRRGGBB, has the bytes of Qt's
// 32-bit RGB images, so that platform/qt/Pixels.h shows one without a copy.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture: Width x Height pixels, row by row from the top, each 32 bits as
// 0xAARRGGBB (alpha 0xFF opaque). Ratio: the device pixels per logical pixel
// of the screen it is meant for (1 for logical pictures). Bits holds
// Width * Height pixels; a picture without pixels is null.
struct TPixels {
  int Width = 0;
  int Height = 0;
  double Ratio = 1;
  std::vector<std::uint32_t> Bits;

  bool IsNull() const { return Width <= 0 || Height <= 0; }
  std::uint32_t* Row(int Y) { return Bits.data() + std::ptrdiff_t(Y) * Width; }
  const std::uint32_t* Row(int Y) const {
    return Bits.data() + std::ptrdiff_t(Y) * Width;
  }
  // The part W x H at (X, Y), at the same ratio. REQUIRES: it lies within
  // the picture.
  TPixels Copy(int X, int Y, int W, int H) const {
    TPixels part{W, H, Ratio, std::vector<std::uint32_t>(std::size_t(W) * H)};
    for (int y = 0; y < H; ++y) std::copy_n(Row(Y + y) + X, W, part.Row(y));
    return part;
  }

  friend bool operator==(const TPixels&, const TPixels&) = default;
};

// A logical edge in device pixels at Ratio: rounded down (DeviceFloor), up
// (DeviceCeil) or to the nearest (DeviceRound). The slack keeps an edge that
// falls on a whole device pixel there despite rounding in the ratio.
inline constexpr double kDeviceSlack = 1e-6;
inline int DeviceFloor(int Edge, double Ratio) {
  return int(std::floor(Edge * Ratio + kDeviceSlack));
}
inline int DeviceCeil(int Edge, double Ratio) {
  return int(std::ceil(Edge * Ratio - kDeviceSlack));
}
inline int DeviceRound(int Edge, double Ratio) {
  return int(std::floor(Edge * Ratio + 0.5));
}
