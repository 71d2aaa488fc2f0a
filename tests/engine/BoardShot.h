// A board's canvas read cell by cell against the tile sheet (TBoardShot),
// for engine tests and the random-play checker alike: none of it needs
// GoogleTest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Udiamonds.h"

// The field's size in pixels with the bounds in use: 16 x 21 cells of 16.
inline constexpr int kFieldWidth = 256;
inline constexpr int kFieldHeight = 336;
inline constexpr TColor kGrid = 0x00FFF0F0;
// The tile number for a cell that shows the background (the white brush).
inline constexpr int kBackground = -1;

// A board's canvas and tile sheet as they stand when taken.
struct TBoardShot {
  explicit TBoardShot(const TDispGroup& G)
      : canvas(G.canvas->Snapshot()),
        sheet(G.sheet->Bitmap()->Canvas()->Snapshot()),
        cellsize(G.cellsize),
        white(std::size_t(std::max(G.cellsize, 0)), 0xFFFFFFFFu) {}

  // Whether canvas cell (Col, Row) shows tile Tile of the sheet, or the
  // background for kBackground, in every pixel of it that lies on the
  // canvas. A pixel that differs passes only when Also(X, Y, Colour)
  // returns true for it (X and Y counted within the cell).
  template <typename Allow>
  bool ShowsTile(int Col, int Row, int Tile, Allow Also) const {
    const int cs = cellsize;
    const int x0 = Col * cs, y0 = Row * cs;
    const int w = std::min(cs, canvas.Width - x0);
    const int h = std::min(cs, canvas.Height - y0);
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* got = canvas.Row(y0 + y) + x0;
      const std::uint32_t* want =
          Tile == kBackground ? white.data()
                              : sheet.Row(Tile / 4 * cs + y) + Tile % 4 * cs;
      for (int x = 0; x < w; ++x) {
        // Most rows are exact, or differ in a pixel or two.
        if (std::memcmp(got + x, want + x, std::size_t(w - x) * 4) == 0) break;
        while (got[x] == want[x]) ++x;
        if (!Also(x, y, Colour(got[x]))) return false;
      }
    }
    return true;
  }
  bool ShowsTile(int Col, int Row, int Tile) const {
    return ShowsTile(Col, Row, Tile, [](int, int, TColor) { return false; });
  }

  // A pixel of the pictures as a TColor.
  static TColor Colour(std::uint32_t Pixel) {
    return (Pixel >> 16 & 0xFF) | (Pixel & 0xFF00) | (Pixel & 0xFF) << 16;
  }

  TPixels canvas;
  TPixels sheet;
  int cellsize;
  std::vector<std::uint32_t> white;  // a row of background
};

inline std::unique_ptr<TBitmap> LoadSheet() {
  auto sheet = std::make_unique<TBitmap>();
  sheet->LoadFromResourceID(101);
  return sheet;
}
