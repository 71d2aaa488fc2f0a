/*
 * Checks on a bare piece, with no board or canvas, how rotate maps a 3 by 3 matrix and how the
 * constructor fills the fields, even for kinds the shape table lacks.
 */
#include <gtest/gtest.h>

#include "engine/Udiamonds.h"

namespace {

TEST(Pieces, RotateTurnsAQuarterTurnClockwise) {
  struct Case {
    int kind;
    TMatrix turned;
  };
  // The square (kind 7) moves from the left of its box to the right when turned, though it looks
  // the same.
  constexpr Case cases[] = {
      {1, {{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}}},
      {2, {{{0, 0, 1}, {1, 1, 1}, {0, 0, 0}}}},
      {4, {{{0, 1, 0}, {0, 1, 1}, {0, 1, 0}}}},
      {7, {{{0, 1, 1}, {0, 1, 1}, {0, 0, 0}}}},
  };
  const TDiamonds d(4, 0, 0, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    EXPECT_EQ(d.rotate(shapes[k.kind]), k.turned);
  }
  EXPECT_EQ(d.rotate(d.rotate(shapes[1])), shapes[1]);
}

TEST(Pieces, RotateFourTimesGivesBackEveryShapeAndEveryCell) {
  const TDiamonds d(4, 0, 0, 1);
  for (int kind = 1; kind <= 7; ++kind) {
    SCOPED_TRACE(kind);
    TMatrix m = shapes[kind];
    for (int i = 0; i < 4; ++i) m = d.rotate(m);
    EXPECT_EQ(m, shapes[kind]);
  }
  // Each single cell goes where a clockwise turn puts it.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      TMatrix m{};
      m[r][c] = 1;
      TMatrix want{};
      // Four turns the wrong way also restore a shape, so the direction is fixed here: the cell at
      // row 0, column 0 must go to row 0, column 2.
      want[c][2 - r] = 1;
      EXPECT_EQ(d.rotate(m), want) << r << "," << c;
    }
}

TEST(Pieces, RotateReadsAndChangesNoField) {
  TDiamonds d(9, 3, 4, 2);
  const TMatrix before = d.cells;
  (void)d.rotate(d.cells);
  EXPECT_EQ(d.cells, before);
}

TEST(Pieces, CreateStoresItsArgumentsLoadsTheShapeAndFalls) {
  const TDiamonds d(11, 7, 2, 5);
  EXPECT_EQ(d.tile, 11);
  EXPECT_EQ(d.x, 7);
  EXPECT_EQ(d.y, 2);
  EXPECT_EQ(d.kind, 5);
  EXPECT_EQ(d.cells, shapes[5]);
  EXPECT_EQ(d.active, 1);
}

TEST(Pieces, KindsOutsideTheTableGiveAnEmptyShape) {
  for (int kind : {0, 8, -1}) {
    SCOPED_TRACE(kind);
    const TDiamonds d(4, 0, 0, kind);
    EXPECT_EQ(d.cells, TMatrix{});
    EXPECT_EQ(d.active, 1);
  }
}

TEST(Pieces, EveryReachableOrientationFillsTheMiddleRowAndColumn) {
  // The board relies on this to keep every box between the walls.
  const TDiamonds d(4, 0, 0, 1);
  for (int kind = 1; kind <= 6; ++kind) {
    TMatrix m = shapes[kind];
    for (int i = 0; i < 4; ++i, m = d.rotate(m)) {
      SCOPED_TRACE(std::to_string(kind) + " turned " + std::to_string(i));
      // A turn maps the centre onto itself. With it filled, a box can hang over a side wall by one
      // column at most: at x = 0 the centre is in column 1, the first free one.
      EXPECT_EQ(m[1][1], 1);
    }
  }
}

}  // namespace
