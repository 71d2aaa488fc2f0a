// Boards on a real canvas for engine tests: a fixture that fills a board
// from small text pictures, on top of what BoardShot.h reads from a canvas.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardShot.h"
#include "engine/Udiamonds.h"
#include "platform/PixelsTesting.h"

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet = LoadSheet();
    g = std::make_unique<TDispGroup>(sheet.get(), 1, 2, 15, 20);
    g->rng.SetSeed(1);
    image.SetSize(kFieldWidth, kFieldHeight);
    g->canvas = image.Canvas();
    c = image.Canvas();
  }

  // What the window does for a new board: background, walls, heap and
  // score, piece.
  void Paint() {
    c->FillRect(Rect(0, 0, c->Width(), c->Height()));
    g->drawwalls();
    g->drawboard(1);
    g->drawdiamond();
  }

  // Fills the play area from a picture of its rows, top row first: '#' a
  // settled cell, anything else empty. Rows not given stay empty; the
  // picture ends at the bottom row of the play area.
  void Fill(const std::vector<std::string>& rows) {
    const int first = g->bottom - int(rows.size());
    for (int r = g->top; r < g->bottom; ++r)
      for (int col = g->left; col < g->right; ++col) {
        const int i = r - first;
        const bool filled = i >= 0 && rows[i][col - g->left] == '#';
        g->board[r][col] = filled ? 1 : 0;
      }
  }

  // Puts the current piece at (x, y) with the kind's starting shape.
  void Place(int kind, int x, int y, int tile = 4) {
    TDiamonds& d = *g->diamond;
    d.kind = kind;
    d.cells = shapes[kind];
    d.x = x;
    d.y = y;
    d.tile = tile;
    d.active = 1;
  }

  bool ShowsTile(int col, int row, int tile) const {
    return TBoardShot(*g).ShowsTile(col, row, tile);
  }

  // Background, with the grid's lines along the top and left edge allowed
  // while the grid is on.
  bool ShowsEmpty(int col, int row) const {
    return ShowsEmpty(TBoardShot(*g), col, row);
  }
  bool ShowsEmpty(const TBoardShot& shot, int col, int row) const {
    return shot.ShowsTile(col, row, kBackground, [&](int x, int y, TColor p) {
      return g->showgrid && (x == 0 || y == 0) && p == kGrid;
    });
  }

  // Checks that the play area on the canvas shows what the board holds:
  // settled cells in tile 1, the rest background, the falling piece in its
  // tile.
  void ExpectCanvasShowsBoard() const {
    const TDiamonds& d = *g->diamond;
    const TBoardShot shot(*g);
    for (int r = g->top; r < g->bottom; ++r)
      for (int col = g->left; col < g->right; ++col) {
        SCOPED_TRACE("cell column " + std::to_string(col) + ", row " +
                     std::to_string(r));
        const int br = r - d.y, bc = col - d.x;
        const bool piece = d.active > 0 && br >= 0 && br <= 2 && bc >= 0 &&
                           bc <= 2 && d.cells[br][bc] == 1;
        if (piece)
          EXPECT_TRUE(shot.ShowsTile(col, r, d.tile));
        else if (g->board[r][col] == 1)
          EXPECT_TRUE(shot.ShowsTile(col, r, 1));
        else
          EXPECT_TRUE(ShowsEmpty(shot, col, r));
      }
  }

  // The play area as a picture, in the same form that Fill takes.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = g->top; r < g->bottom; ++r) {
      std::string s;
      for (int col = g->left; col < g->right; ++col)
        s += g->board[r][col] == 1 ? '#' : g->board[r][col] == 2 ? '2' : '.';
      rows.push_back(s);
    }
    return rows;
  }

  std::unique_ptr<TBitmap> sheet;
  std::unique_ptr<TDispGroup> g;
  TBitmap image;
  TCanvas* c = nullptr;
};
