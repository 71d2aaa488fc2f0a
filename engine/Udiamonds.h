// The game engine: the falling piece, its shape table and the game board.
//
// The board draws straight onto a canvas it borrows and keeps the state of
// play in a small integer array: 0 empty, 1 filled (wall, ceiling, floor or
// settled cell), 2 a cell of a full row being removed. Everything runs on the
// one thread of the event loop.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Random.h"
#include "platform/Timer.h"
#include "platform/Types.h"

// A 3x3 box of cells, row 0 at the top and column 0 at the left: m[row][col],
// 1 a filled cell, 0 an empty one.
using TMatrix = std::array<std::array<std::int32_t, 3>, 3>;

// The starting shapes, indexed by kind 1 ... 7; entry 0 is unused.
inline constexpr std::array<TMatrix, 8> shapes = {{
    {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},  // unused
    {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},  // 1 upright bar of three
    {{{1, 1, 0}, {0, 1, 0}, {0, 1, 0}}},  // 2 hook, foot top left
    {{{0, 1, 1}, {0, 1, 0}, {0, 1, 0}}},  // 3 hook, foot top right
    {{{0, 1, 0}, {1, 1, 1}, {0, 0, 0}}},  // 4 T, stem up
    {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},  // 5 zigzag, left higher
    {{{0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},  // 6 zigzag, right higher
    {{{1, 1, 0}, {1, 1, 0}, {0, 0, 0}}},  // 7 square
}};

// The falling piece: a 3x3 box standing with its top-left cell on board
// column x, row y. The board reads and writes the fields directly.
class TDiamonds : public TObject {
 public:
  TMatrix cells{};          // the current shape
  std::int32_t kind = 0;    // 1 ... 7, the index in shapes
  std::int32_t x = 0;       // board column of the box's left column
  std::int32_t y = 0;       // board row of the box's top row
  std::int32_t tile = 0;    // tile the filled cells are drawn with
  std::int32_t active = 0;  // 1 while falling; 0 once landed or lost

  // Create: stores the four values, loads the shape, and starts falling.
  TDiamonds(std::int32_t tile, std::int32_t x, std::int32_t y,
            std::int32_t kind);

  // Copies shapes[kind] into cells when kind is 1 ... 7; else keeps cells.
  void loadshape();
  // m turned a quarter turn clockwise; reads and changes no field.
  TMatrix rotate(TMatrix m) const;
};

// The game board: the field with its walls, the clock, the score, the
// current piece and all drawing of the field.
class TDispGroup : public TObject {
 public:
  TPicture* sheet;     // the tile sheet, owned
  TCanvas* canvas;     // borrowed; set by whoever shows the board
  TTimer* timer;       // the game clock, owned
  std::int32_t score;  // +15 for every removed row, never reset
  TDiamonds* diamond;  // the current piece, owned
  std::vector<std::vector<std::int32_t>> board;  // board[row][column]
  std::int32_t left;                             // first interior column
  std::int32_t top;                              // first interior row
  std::int32_t right;                            // column of the right wall
  std::int32_t bottom;                           // row of the floor
  std::int32_t cellsize;   // edge of a tile and of a cell, in pixels
  std::int32_t tilecount;  // tiles in the sheet
  bool showgrid;           // the grid overlay is on

  // The source of the random draws: seeded from the clock once per board.
  // Tests may reseed it or script it.
  TRandom rng;

  // Create: a board with its own copy of the tile sheet Bitmap and the given
  // bounds, its walls built, the first piece waiting and the clock stopped
  // at 500 ms. No canvas is set and nothing is drawn. The caller keeps
  // Bitmap. Throws EInvalidGraphic when the sheet is narrower than 4 pixels
  // or holds fewer than 6 tiles; whatever throws, nothing is left allocated.
  // REQUIRES: the spawn box lies inside the play area.
  TDispGroup(const TBitmap* Bitmap, std::int32_t left, std::int32_t top,
             std::int32_t right, std::int32_t bottom);
  // Destroy: stops the clock and releases everything the board owns.
  ~TDispGroup();
  TDispGroup(const TDispGroup&) = delete;
  TDispGroup& operator=(const TDispGroup&) = delete;

  // Geometry and drawing. Every drawing operation requires canvas.
  void sheetchanged(TObject* Sender);
  void resetboard();
  void drawtile(std::int32_t tile, std::int32_t col, std::int32_t row,
                bool transparent);
  void erasecell(std::int32_t col, std::int32_t row);
  void drawwalls();
  void drawboard(std::int32_t tile);
  void drawdiamond();
  void erasediamond();
  void drawrow(std::int32_t tile, std::int32_t row);
  void eraserow(std::int32_t row);
  void drawgrid();
  void setgrid(bool value);
  std::uint32_t getinterval() const;
  void setinterval(std::uint32_t value);
  bool getrunning() const;
  void setrunning(bool value);

  // Play.
  void tick(TObject* Sender);
  void keydown(std::uint16_t key);
  void restart();
  void newdiamond();
  void checklost();
  void movedown();
  void moveleft();
  void moveright();
  void turn();
  void fixdiamond();
  void clearlines();
};
