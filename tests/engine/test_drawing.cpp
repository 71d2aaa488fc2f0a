/*
 * Checks what the board paints, pixel by pixel, and how it takes its tiles from a sheet. Most
 * tests use the fixture's board g with its canvas c: they set cells or place a piece, call one
 * drawing method, then compare canvas pixels with the sheet or with a reference picture drawn
 * separately. Field cells are 16 pixels wide and high, so cell (col, row) begins at pixel (col *
 * 16, row * 16). TakeChanged hands over the area drawn since the last call, so tests that examine
 * it first call it once to discard their own preparation.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <set>
#include <utility>

#include "BoardFixture.h"

namespace {

constexpr TColor kKey = 0x00FF00FF;
// A background unlike white and unlike the key colour, so a pixel that was left alone can be told
// from one that was erased or copied.
constexpr TColor kGrey = 0x00808080;

TEST_F(BoardTest, ResetBoardBuildsWallsCeilingAndFloorAroundAnEmptyPlayArea) {
  auto check = [&] {
    for (int r = 0; r <= 20; ++r)
      for (int col = 0; col <= 15; ++col) {
        // Row 0 stays 0 even in the side columns, because it lies above the ceiling and holds the
        // score text. The ceiling is row 1 and the first playable row is 2.
        const bool border =
            r == 1 || r == 20 || ((col == 0 || col == 15) && r >= 1);
        EXPECT_EQ(g->board[r][col], border ? 1 : 0) << col << "," << r;
      }
  };
  check();
  // Leaves both settled cells (1) and a marked cell (2) behind, so the second check shows that a
  // reset clears either value.
  Fill({"#.#.#.#.#.#.#.", "##############"});
  g->board[5][5] = 2;
  g->resetboard();
  check();
}

TEST_F(BoardTest, SheetChangedDerivesCellSizeAndTileCountFromTheSheet) {
  struct Case {
    int width, height, cellsize, tilecount;
  };
  // A sheet is four tiles wide: the cell size is width / 4 and the count is 4 * (height / cell
  // size), both rounded down. For 80 x 64 that gives 20-pixel cells, 64 / 20 = 3 rows and 12
  // tiles; for 63 x 64 it gives 15-pixel cells, 4 rows and 16 tiles.
  constexpr Case cases[] = {
      {64, 64, 16, 16},
      {64, 48, 16, 12},
      {80, 64, 20, 12},
      {63, 64, 15, 16},
  };
  EXPECT_EQ(g->cellsize, 16);
  EXPECT_EQ(g->tilecount, 16);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height));
    TBitmap b;
    b.SetSize(k.width, k.height);
    g->sheet->SetBitmap(&b);
    EXPECT_EQ(g->cellsize, k.cellsize);
    EXPECT_EQ(g->tilecount, k.tilecount);
  }
}

TEST(BoardSheet, RefusesASheetTooNarrowOrWithTooFewTiles) {
  struct Case {
    int width, height;
    bool accepted;
  };
  constexpr Case cases[] = {
      {3, 64, false},                    // narrower than one pixel per tile
      {0, 0, false},   {64, 16, false},  // 4 tiles: no tile for a piece
      {64, 31, false},                   // still one row of tiles
      {64, 32, true},                    // 8 tiles
      {4, 2, true},                      // 1-pixel tiles, 8 of them
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height));
    TBitmap b;
    b.SetSize(k.width, k.height);
    if (k.accepted) {
      EXPECT_NO_THROW(TDispGroup(&b, 1, 2, 15, 20));
    } else {
      EXPECT_THROW(TDispGroup(&b, 1, 2, 15, 20), EInvalidGraphic);
    }
  }
  EXPECT_THROW(TDispGroup(nullptr, 1, 2, 15, 20), EInvalidGraphic);
}

TEST_F(BoardTest, DrawTileMapsSheetTilesOntoBoardCells) {
  struct Case {
    int tile, col, row;
    int sheetX, sheetY;
  };
  // Tiles are numbered along the rows of the sheet, four to a row. Tile 14 is in column 14 % 4 = 2
  // and row 14 / 4 = 3, hence at sheet pixel (32, 48).
  constexpr Case cases[] = {
      {14, 3, 4, 32, 48},
      {5, 0, 0, 16, 16},
      {0, 15, 20, 0, 0},
      {3, 7, 9, 48, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tile);
    c->FillRect(Rect(0, 0, kFieldWidth, kFieldHeight));
    // Discards the fill's report; otherwise the area checked below would be the whole field
    // instead of one cell.
    c->TakeChanged();
    g->drawtile(k.tile, k.col, k.row, false);
    EXPECT_EQ(c->TakeChanged(),
              Rect(k.col * 16, k.row * 16, k.col * 16 + 16, k.row * 16 + 16));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(c->Pixels(k.col * 16 + x, k.row * 16 + y),
                  sheet->Canvas()->Pixels(k.sheetX + x, k.sheetY + y));
  }
}

TEST_F(BoardTest, TransparentDrawingMatchesOpaqueOnTheBuiltInSheet) {
  TBitmap other;
  other.SetSize(kFieldWidth, kFieldHeight);
  // Each tile gets its own column, so the sixteen tiles fill columns 0 to 15 of row 3 without
  // overlapping, and one comparison of the pictures covers them all.
  for (int t = 0; t < 16; ++t) {
    g->canvas = c;
    g->drawtile(t, t, 3, true);
    g->canvas = other.Canvas();
    g->drawtile(t, t, 3, false);
  }
  EXPECT_EQ(c->Snapshot(), other.Canvas()->Snapshot());
}

TEST_F(BoardTest, TransparentDrawingKeepsTheCanvasUnderKeyColouredPixels) {
  // A sheet whose tile 5 has key-coloured pixels on its diagonal.
  TBitmap keyed;
  keyed.Assign(*sheet);
  std::set<std::pair<int, int>> holes;
  for (int i = 0; i < 16; ++i) {
    // Tile 5 begins at sheet pixel (16, 16), so its diagonal runs from there to (31, 31).
    keyed.Canvas()->SetPixels(16 + i, 16 + i, kKey);
    holes.insert({i, i});
  }
  g->sheet->SetBitmap(&keyed);
  c->Brush.Color = kGrey;
  c->FillRect(Rect(0, 0, kFieldWidth, kFieldHeight));

  // The same tile twice: transparent at pixel (32, 48), where the grey must show through the
  // holes, and opaque at (64, 48), where the key colour itself is copied.
  g->drawtile(5, 2, 3, true);
  g->drawtile(5, 4, 3, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool hole = holes.count({x, y}) > 0;
      const TColor sheetPixel = keyed.Canvas()->Pixels(16 + x, 16 + y);
      EXPECT_EQ(c->Pixels(32 + x, 48 + y), hole ? kGrey : sheetPixel);
      EXPECT_EQ(c->Pixels(64 + x, 48 + y), sheetPixel);
    }
}

TEST_F(BoardTest, DrawWallsDrawsTheSixtyEightBorderCellsAndNothingElse) {
  g->drawwalls();
  int walls = 0;
  for (int r = 0; r <= 20; ++r)
    for (int col = 0; col <= 15; ++col) {
      const bool border =
          r == 1 || r == 20 || ((col == 0 || col == 15) && r >= 1);
      if (border) {
        EXPECT_TRUE(ShowsTile(col, r, 0)) << col << "," << r;
        ++walls;
      } else {
        EXPECT_TRUE(ShowsEmpty(col, r)) << col << "," << r;
      }
    }
  // Ceiling and floor have 16 cells each, and the two sides add 18 each for rows 2 to 19: 32 + 36
  // = 68.
  EXPECT_EQ(walls, 68);
}

TEST_F(BoardTest, DrawBoardDrawsSettledCellsOnlyAndLeavesMarkedCells) {
  Fill({"#.....#.......", "##############"});
  g->board[19][3] = 2;
  // Paints all of row 19 with tile 2. The drawboard call then puts tile 1 back on the settled
  // cells, so only the marked column 3 keeps tile 2.
  g->drawrow(2, 19);  // what the canvas shows while a row is removed
  g->drawboard(1);
  EXPECT_TRUE(ShowsTile(1, 18, 1));
  EXPECT_TRUE(ShowsTile(7, 18, 1));
  EXPECT_TRUE(ShowsEmpty(2, 18));
  EXPECT_TRUE(ShowsTile(3, 19, 2)) << "a marked cell is not drawn over";
  EXPECT_TRUE(ShowsTile(4, 19, 1));
  EXPECT_TRUE(ShowsEmpty(0, 19)) << "border cells are not drawn";
}

TEST_F(BoardTest, ScoreTextStandsAtPixelOneOfRowZeroAndFollowsTheScore) {
  c->Brush.Color = kGrey;
  c->FillRect(Rect(0, 0, kFieldWidth, kFieldHeight));
  // The text box is filled with the brush colour, so the brush must be white again before
  // drawboard, or the box could not be seen against the grey.
  c->Brush.Color = clWhite;
  g->drawboard(1);

  // A reference canvas with the text drawn by hand.
  auto reference = [&](const std::string& text) {
    TBitmap ref;
    ref.SetSize(kFieldWidth, kFieldHeight);
    ref.Canvas()->Brush.Color = kGrey;
    ref.Canvas()->FillRect(Rect(0, 0, kFieldWidth, kFieldHeight));
    ref.Canvas()->Brush.Color = clWhite;
    ref.Canvas()->TextOut(1, 0, text);
    return ref.Canvas()->Snapshot();
  };
  EXPECT_EQ(c->Pixels(0, 0), kGrey);
  EXPECT_EQ(c->Pixels(1, 0), clWhite) << "the box begins at (1, 0)";
  EXPECT_EQ(c->Snapshot(), reference("得分:0"));

  g->score = 45;
  c->FillRect(Rect(0, 0, kFieldWidth, 16));
  c->Brush.Color = kGrey;
  // Wipes the old score to grey, since the reference picture has nothing but grey around its text.
  c->FillRect(Rect(0, 0, kFieldWidth, 16));
  c->Brush.Color = clWhite;
  g->drawboard(1);
  EXPECT_EQ(c->Snapshot(), reference("得分:45"));
}

TEST_F(BoardTest, DrawGridDrawsPaleLinesOverTheInteriorAndRestoresABlackPen) {
  g->drawgrid();
  EXPECT_EQ(c->Pen.Color, clBlack);
  for (int y = 0; y < kFieldHeight; ++y)
    for (int x = 0; x < kFieldWidth; ++x) {
      // A line leaves out its end pixel: vertical lines stop at y = 319 and horizontal ones at x =
      // 239. The corner (240, 320), where the last two would meet, therefore stays white.
      const bool vertical =
          x % 16 == 0 && x >= 16 && x <= 240 && y >= 32 && y <= 319;
      const bool horizontal =
          y % 16 == 0 && y >= 32 && y <= 320 && x >= 16 && x <= 239;
      ASSERT_EQ(c->Pixels(x, y), vertical || horizontal ? kGrid : clWhite)
          << x << "," << y;
    }
}

TEST_F(BoardTest, GridOnDrawsPieceAndHeapOverTheLines) {
  Fill({"###..........."});
  Paint();
  g->setgrid(true);
  EXPECT_TRUE(g->showgrid);
  EXPECT_TRUE(ShowsTile(1, 19, 1));
  // The piece waits with its 3 x 3 box at column 7, row 2, which puts the centre at (8, 3).
  EXPECT_TRUE(ShowsTile(8, 3, g->diamond->tile)) << "the piece's centre cell";
  EXPECT_EQ(c->Pixels(80, 160), kGrid) << "an empty cell's corner";
  EXPECT_EQ(c->Pixels(240, 100), kGrid)
      << "the last line lies on the right wall";
}

TEST_F(BoardTest, GridOffClearsThePlayAreaAndLeavesTheLinesOnWallAndFloor) {
  Fill({"###..........."});
  Paint();
  g->setgrid(true);
  g->setgrid(false);
  EXPECT_FALSE(g->showgrid);
  ExpectCanvasShowsBoard();
  // The play area covers pixels 16 to 239 across and 32 to 319 down. Clearing it removes every
  // line except the last vertical and the last horizontal one, which lie just outside.
  for (int y = 32; y <= 319; ++y) EXPECT_EQ(c->Pixels(240, y), kGrid) << y;
  for (int x = 16; x <= 239; ++x) EXPECT_EQ(c->Pixels(x, 320), kGrid) << x;
  EXPECT_TRUE(ShowsTile(0, 10, 0)) << "the left wall is untouched";
}

TEST_F(BoardTest, GridOnWhileOnDrawsNothing) {
  Paint();
  g->setgrid(true);
  // Spoils one grid pixel on purpose: if the second setgrid(true) drew the lines again, this pixel
  // would turn back to the grid colour.
  c->SetPixels(80, 160, kGrey);  // a grid crossing
  c->TakeChanged();
  g->setgrid(true);
  EXPECT_EQ(c->Pixels(80, 160), kGrey);
  EXPECT_TRUE(c->TakeChanged().IsEmpty());
}

TEST_F(BoardTest, DrawAndEraseDiamondIgnoreWhetherThePieceFalls) {
  for (int active : {1, 0}) {
    SCOPED_TRACE(active);
    Place(4, 5, 6, 9);
    // The flag must not matter, because a landed piece, with active at 0, still has to be drawn
    // and erased.
    g->diamond->active = active;
    g->drawdiamond();
    for (int r = 6; r <= 8; ++r)
      for (int col = 5; col <= 7; ++col) {
        const bool filled = shapes[4][r - 6][col - 5] == 1;
        EXPECT_TRUE(filled ? ShowsTile(col, r, 9) : ShowsEmpty(col, r));
      }
    g->erasediamond();
    for (int r = 6; r <= 8; ++r)
      for (int col = 5; col <= 7; ++col) EXPECT_TRUE(ShowsEmpty(col, r));
  }
}

TEST_F(BoardTest, DrawRowAndEraseRowCoverThePlayAreaColumnsOnly) {
  Paint();
  g->drawrow(2, 10);
  for (int col = 1; col <= 14; ++col) EXPECT_TRUE(ShowsTile(col, 10, 2));
  EXPECT_TRUE(ShowsTile(0, 10, 0));
  EXPECT_TRUE(ShowsTile(15, 10, 0));
  g->eraserow(10);
  for (int col = 1; col <= 14; ++col) EXPECT_TRUE(ShowsEmpty(col, 10));
  EXPECT_TRUE(ShowsTile(15, 10, 0));
}

TEST_F(BoardTest, ClockAccessorsKeepARunningClocksPhase) {
  EXPECT_FALSE(g->getrunning());
  EXPECT_EQ(g->getinterval(), 500u);
  // Long enough that the clock cannot fire during the test, so the remaining time only falls
  // unless something starts the period again.
  g->setinterval(100000);
  g->setrunning(true);
  EXPECT_TRUE(g->getrunning());
  // Some of the period gone: a clock started afresh would show it all again.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return g->timer->RemainingTime() < 100000; }));
  const int remaining = g->timer->RemainingTime();
  // Neither repeated call may restart the clock. With 99990 ms left, for example, a restart would
  // raise the remaining time to about 100000 and fail the check below.
  g->setrunning(true);
  g->setinterval(100000);
  EXPECT_LE(g->timer->RemainingTime(), remaining);
  g->setrunning(false);
  EXPECT_FALSE(g->getrunning());
  EXPECT_EQ(g->getinterval(), 100000u) << "the interval is kept when stopped";
}

}  // namespace
