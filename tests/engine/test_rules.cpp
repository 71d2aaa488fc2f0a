#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <deque>
#include <new>
#include <set>

#include "BoardFixture.h"

// Allocation failures injected for the test of a board that fails to build:
// while countdown is positive, the countdown-th allocation from then on, on
// this thread, throws std::bad_alloc. live counts this thread's allocations
// not yet freed.
namespace injected {
thread_local long countdown = 0;
thread_local long live = 0;
}  // namespace injected

void* operator new(std::size_t Size) {
  if (injected::countdown > 0 && --injected::countdown == 0)
    throw std::bad_alloc();
  void* p = std::malloc(Size ? Size : 1);
  if (!p) throw std::bad_alloc();
  ++injected::live;
  return p;
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void operator delete(void* P) noexcept {
  if (!P) return;
  --injected::live;
  std::free(P);
}
void operator delete[](void* P) noexcept { operator delete(P); }
void operator delete(void* P, std::size_t) noexcept { operator delete(P); }
void operator delete[](void* P, std::size_t) noexcept { operator delete(P); }
// The library's non-throwing forms (its temporary buffers use them) count
// and fail through the same operator new. Left to the sanitizer's runtime,
// they would allocate blocks that the operator delete above frees.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return operator new(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept {
  return operator new(Size, Tag);
}
void operator delete(void* P, const std::nothrow_t&) noexcept {
  operator delete(P);
}
void operator delete[](void* P, const std::nothrow_t&) noexcept {
  operator delete(P);
}

namespace {

constexpr std::uint16_t kEnter = 13, kSpace = 32, kLeft = 37, kUp = 38,
                        kRight = 39, kDown = 40;

using RulesTest = BoardTest;

TEST_F(RulesTest, TheFirstPieceWaitsAtTheTopCentreWithTheClockStopped) {
  const TDiamonds& d = *g->diamond;
  EXPECT_EQ(d.x, 7);
  EXPECT_EQ(d.y, 2);
  EXPECT_EQ(d.active, 1);
  EXPECT_FALSE(g->getrunning());
  EXPECT_EQ(g->getinterval(), 500u);
  EXPECT_EQ(g->score, 0);
  EXPECT_FALSE(g->showgrid);
  EXPECT_EQ(g->canvas, c) << "only the fixture sets it";
}

TEST_F(RulesTest, NewPiecesDrawTheirKindFirstThenATileFromFourToTwelveMore) {
  g->rng.Script({2, 6});
  g->newdiamond();
  EXPECT_EQ(g->diamond->kind, 3);
  EXPECT_EQ(g->diamond->tile, 10);
  EXPECT_EQ(g->diamond->cells, shapes[3]);

  std::set<int> kinds, tiles;
  for (int i = 0; i < 2000; ++i) {
    g->newdiamond();
    kinds.insert(g->diamond->kind);
    tiles.insert(g->diamond->tile);
  }
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(tiles, (std::set<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(RulesSeeding, EveryBoardSeedsItsOwnDraws) {
  const auto sheet = LoadSheet();
  std::set<std::vector<int>> sequences;
  for (int b = 0; b < 5; ++b) {
    TDispGroup g(sheet.get(), 1, 2, 15, 20);
    std::vector<int> draws;
    for (int i = 0; i < 12; ++i) draws.push_back(g.rng.Random(1000000));
    sequences.insert(draws);
  }
  EXPECT_EQ(sequences.size(), 5u);
}

TEST_F(RulesTest, APieceFallsToTheFloorAndLandsOnTheNextTick) {
  Place(1, 7, 2);  // the upright bar, cells in column 8
  Paint();
  for (int n = 1; n <= 15; ++n) {
    g->tick(nullptr);
    ASSERT_EQ(g->diamond->y, 2 + n);
    ExpectCanvasShowsBoard();
  }
  EXPECT_EQ(g->diamond->y + 2, 19) << "its lowest cell stands on row 19";
  g->tick(nullptr);
  for (int r = 17; r <= 19; ++r) EXPECT_EQ(g->board[r][8], 1);
  EXPECT_EQ(g->diamond->y, 2) << "the next piece is waiting";
  EXPECT_EQ(g->diamond->active, 1);
  ExpectCanvasShowsBoard();
}

TEST_F(RulesTest, LandingRemovesFullRowsOfItsBoxAndScoresFifteenEach) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    int score;
    std::vector<std::string> after;
  };
  // The upright bar lands in column 8 (the '.' of each full row).
  const std::vector<Case> cases = {
      {"one row",
       {"#.............", "#######.######"},
       15,
       {".......#......", "#......#......"}},
      {"two rows, not neighbours",
       {"#######.######", "##.####.######", "#######.######"},
       30,
       {"..............", "..............", "##.###########"}},
      {"three rows",
       {"#.............", "#######.######", "#######.######", "#######.######"},
       45,
       {"..............", "..............", "..............",
        "#............."}},
      {"no full row",
       {"######..######"},
       0,
       {".......#......", ".......#......", "######.#######"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g->score = 0;
    Fill(k.before);
    Place(1, 7, 17);
    Paint();
    g->tick(nullptr);
    EXPECT_EQ(g->score, k.score);
    const std::vector<std::string> rows = Rows();
    const std::vector<std::string> bottom(rows.end() - int(k.after.size()),
                                          rows.end());
    EXPECT_EQ(bottom, k.after);
    ExpectCanvasShowsBoard();
  }
}

TEST_F(RulesTest, RemovingARowMovesTheTopRowDownAndLeavesItEmpty) {
  Fill({"###...........", "..............", "..............", "..............",
        "..............", "..............", "..............", "..............",
        "..............", "..............", "..............", "..............",
        "..............", "..............", "..............", "..............",
        "..............", "#######.######"});
  Place(1, 7, 17);
  Paint();
  g->tick(nullptr);
  EXPECT_EQ(g->score, 15);
  const auto rows = Rows();
  EXPECT_EQ(rows[0], "..............") << "nothing is left standing twice";
  EXPECT_EQ(rows[1], "###...........");
  ExpectCanvasShowsBoard();
}

TEST_F(RulesTest, AFullTopRowIsRemovedAndTheNextPieceCanStillAppear) {
  // The bar drops into column 1 and completes row 2, the top row.
  std::vector<std::string> rows(18, "..............");
  rows[0] = ".#############";
  rows[3] = "#.............";
  Fill(rows);
  Place(1, 0, 2);
  Paint();
  g->setrunning(true);
  g->tick(nullptr);
  EXPECT_EQ(g->score, 15);
  rows = Rows();
  EXPECT_EQ(rows[0], "..............");
  EXPECT_EQ(rows[1], "#.............");
  EXPECT_EQ(rows[2], "#.............");
  EXPECT_EQ(rows[3], "#.............");
  EXPECT_EQ(g->diamond->active, 1) << "the game goes on";
  EXPECT_TRUE(g->getrunning());
  ExpectCanvasShowsBoard();
}

TEST_F(RulesTest, SpaceAndUpTurnTheShapeInItsBox) {
  for (std::uint16_t key : {kSpace, kUp}) {
    SCOPED_TRACE(key);
    Place(2, 5, 6);
    Paint();
    g->keydown(key);
    EXPECT_EQ(g->diamond->cells, g->diamond->rotate(shapes[2]));
    EXPECT_EQ(g->diamond->x, 5);
    EXPECT_EQ(g->diamond->y, 6);
    ExpectCanvasShowsBoard();
  }
}

TEST_F(RulesTest, BlockedTurnsLeaveThePieceAsItWas) {
  struct Case {
    const char* name;
    int kind, x, y;
    int heapCol, heapRow;  // 0 for none
  };
  constexpr Case cases[] = {
      {"square", 7, 5, 6, 0, 0},
      {"bar in the first column", 1, 0, 6, 0, 0},
      {"bar in the last column", 1, 13, 6, 0, 0},
      {"T against the heap", 4, 5, 6, 6, 8},  // the turned stem would go there
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fill({});
    if (k.heapCol) g->board[k.heapRow][k.heapCol] = 1;
    Place(k.kind, k.x, k.y);
    g->keydown(kUp);
    EXPECT_EQ(g->diamond->cells, shapes[k.kind]);
  }
}

TEST_F(RulesTest, WallsStopLeftAndRight) {
  struct Case {
    int kind, x;
    std::uint16_t key;
  };
  constexpr Case cases[] = {
      {1, 0, kLeft},   {4, 1, kLeft},   {7, 1, kLeft},
      {1, 13, kRight}, {4, 12, kRight}, {7, 13, kRight},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.kind) + " at " + std::to_string(k.x));
    Place(k.kind, k.x, 8);
    g->keydown(k.key);
    EXPECT_EQ(g->diamond->x, k.x);
  }
  Place(4, 5, 8);
  g->keydown(kLeft);
  EXPECT_EQ(g->diamond->x, 4);
  g->keydown(kRight);
  g->keydown(kRight);
  EXPECT_EQ(g->diamond->x, 6);
}

TEST_F(RulesTest, KeysActWhileTheClockIsStoppedAndDownLandsThePiece) {
  Place(4, 5, 15);
  Paint();
  ASSERT_FALSE(g->getrunning());
  g->keydown(kLeft);
  g->keydown(kSpace);
  EXPECT_EQ(g->diamond->x, 4);
  EXPECT_EQ(g->diamond->cells, g->diamond->rotate(shapes[4]));
  // Turned, the T's stem points right and its column reaches rows 15 ... 17.
  g->keydown(kDown);
  g->keydown(kDown);
  EXPECT_EQ(g->diamond->y, 17);
  ExpectCanvasShowsBoard();

  g->keydown(kDown);  // blocked by the floor: lands at once
  const TDiamonds* landed = g->diamond;
  EXPECT_EQ(landed->active, 0);
  EXPECT_EQ(landed->tile, 1);
  EXPECT_EQ(g->board[19][5], 1);
  EXPECT_TRUE(ShowsTile(5, 19, 1));

  g->keydown(kLeft);
  EXPECT_EQ(g->diamond->x, 4) << "a landed piece no longer moves";
  EXPECT_EQ(g->diamond->y, 17);

  g->tick(nullptr);
  EXPECT_EQ(g->diamond->y, 2) << "the next piece comes with the next tick";
  EXPECT_EQ(g->diamond->active, 1);
  ExpectCanvasShowsBoard();
}

TEST_F(RulesTest, EnterTogglesTheClockWhateverThePieceDoes) {
  g->diamond->active = 0;
  g->keydown(kEnter);
  EXPECT_TRUE(g->getrunning());
  g->keydown(kEnter);
  EXPECT_FALSE(g->getrunning());
  g->keydown(65);  // 'A' does nothing
  EXPECT_FALSE(g->getrunning());
}

// A heap reaching into the spawn box: the next piece loses.
const std::vector<std::string> kTower = {
    "......##......", "......##......", "......##......", "......##......",
    "......##......", "......##......", "......##......", "......##......",
    "......##......", "......##......", "......##......", "......##......",
    "......##......", "......##......", "......##......", "......##......",
    "......##......", "......##......"};

TEST_F(RulesTest, APieceAppearingOnTheHeapLosesTheGame) {
  Fill(kTower);
  Paint();
  g->setrunning(true);
  TBitmap before;
  before.Assign(image);
  g->newdiamond();

  const TDiamonds& d = *g->diamond;
  EXPECT_EQ(d.active, 0);
  EXPECT_EQ(d.tile, 1);
  EXPECT_FALSE(g->getrunning());
  EXPECT_EQ(c->Font.Size, 8) << "the font size is restored";

  // The banner is exactly "失败!" at 20 points, placed by half the width of
  // "失败", drawn over what was there.
  before.Canvas()->Font.Size = 20;
  const int w = before.Canvas()->TextWidth("失败") / 2;
  before.Canvas()->TextOut(112 - w, 160, "失败!");
  EXPECT_EQ(c->Snapshot(), before.Canvas()->Snapshot());

  for (std::uint16_t key : {kLeft, kRight, kUp, kSpace, kDown}) {
    g->keydown(key);
    EXPECT_EQ(d.x, 7);
    EXPECT_EQ(d.y, 2);
    EXPECT_EQ(d.cells, shapes[d.kind]);
  }
}

TEST_F(RulesTest, RestartAfterALossEmptiesThePlayAreaAndKeepsTheScore) {
  Fill(kTower);
  Paint();
  g->score = 60;
  g->setinterval(300);
  g->newdiamond();
  ASSERT_EQ(g->diamond->active, 0);

  g->restart();
  EXPECT_TRUE(g->getrunning());
  EXPECT_EQ(g->score, 60);
  EXPECT_EQ(g->getinterval(), 300u);
  EXPECT_EQ(Rows(), std::vector<std::string>(18, ".............."));
  for (int r = 2; r <= 19; ++r)
    for (int col = 1; col <= 14; ++col)
      ASSERT_TRUE(ShowsEmpty(col, r)) << "banner and heap are wiped";
  EXPECT_TRUE(ShowsTile(0, 10, 0));
  EXPECT_EQ(g->diamond->active, 1);

  g->tick(nullptr);
  EXPECT_EQ(g->diamond->y, 3) << "first seen one row below the top";
  ExpectCanvasShowsBoard();
}

TEST_F(RulesTest, RestartingTheClockAfterALossBringsANewPiece) {
  // The lost piece fits one row lower here, so the next tick leaves it
  // unwritten and spawns again: this time clear of the heap.
  Fill({});
  for (int r = 2; r <= 4; ++r) g->board[r][8] = 1;
  Paint();
  g->rng.Script({0, 0});  // the bar, tile 4
  g->newdiamond();
  ASSERT_EQ(g->diamond->active, 0);
  for (int r = 2; r <= 4; ++r) g->board[r][8] = 0;  // the heap gives way

  g->keydown(kEnter);
  g->rng.Script({6, 1});  // the square, tile 5
  g->tick(nullptr);
  EXPECT_EQ(g->diamond->kind, 7);
  EXPECT_EQ(g->diamond->active, 1);
  EXPECT_TRUE(g->getrunning());
}

TEST_F(RulesTest, RestartingTheClockAfterALossMayLoseAgainAtOnce) {
  Fill(kTower);
  Paint();
  g->newdiamond();
  g->setrunning(true);
  g->tick(nullptr);
  EXPECT_EQ(g->diamond->active, 0);
  EXPECT_FALSE(g->getrunning());
}

TEST_F(RulesTest, WithTheGridOnEveryTickDrawsItAgain) {
  Paint();
  g->setgrid(true);
  c->SetPixels(48, 288, clWhite);  // a grid pixel far from the piece
  g->tick(nullptr);
  EXPECT_EQ(c->Pixels(48, 288), kGrid);
  ExpectCanvasShowsBoard();

  g->setgrid(false);
  c->SetPixels(48, 288, clWhite);
  g->tick(nullptr);
  EXPECT_EQ(c->Pixels(48, 288), clWhite);
}

TEST_F(RulesTest, AScriptedGameClearsRowsScoresAndLoses) {
  // Squares only, in turning tiles: 14 side by side, then a tower of 9.
  std::deque<int> draws;
  for (int i = 0; i < 30; ++i) {
    draws.push_back(6);
    draws.push_back(i % 11);
  }
  g->rng.Script(draws);
  g->newdiamond();
  Paint();
  g->setrunning(true);

  // Shifts the piece, then ticks until the next piece appears or the game
  // is lost, checking the picture after every step of play.
  auto play = [&](int shift) {
    for (int i = 0; i < std::abs(shift); ++i)
      g->keydown(shift < 0 ? kLeft : kRight);
    ExpectCanvasShowsBoard();
    for (int n = 0; n < 40; ++n) {
      g->tick(nullptr);
      if (g->diamond->active == 0) return;
      ExpectCanvasShowsBoard();
      if (g->diamond->y == g->top) return;
    }
    ADD_FAILURE() << "the piece never landed";
  };
  const int shifts[] = {-6, -4, -2, 0, 2, 4, 6};
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(std::to_string(round) + "/" + std::to_string(i));
      play(shifts[i]);
    }
  EXPECT_EQ(g->score, 60);
  EXPECT_EQ(Rows(), std::vector<std::string>(18, ".............."));

  int dropped = 0;
  while (g->diamond->active && dropped < 20) {
    SCOPED_TRACE("tower " + std::to_string(dropped));
    play(0);
    ++dropped;
  }
  EXPECT_EQ(dropped, 9) << "nine squares fill rows 2 ... 19";
  EXPECT_EQ(g->diamond->active, 0);
  EXPECT_FALSE(g->getrunning());
  EXPECT_EQ(g->score, 60);

  // The loss banner stands in the middle of the field: "失败!" at 20 points,
  // its box exactly as the canvas draws it there on a white field.
  TBitmap banner;
  banner.SetSize(kFieldWidth, kFieldHeight);
  TCanvas* b = banner.Canvas();
  b->Font.Size = 20;
  const int x = 112 - b->TextWidth("失败") / 2;
  b->TextOut(x, 160, "失败!");
  const int w = b->TextWidth("失败!"), h = b->TextHeight("失败!");
  ASSERT_GT(w, 20);
  int ink = 0;
  for (int py = 160; py < 160 + h; ++py)
    for (int px = x; px < x + w; ++px) {
      ASSERT_EQ(c->Pixels(px, py), b->Pixels(px, py))
          << "banner pixel " << px << "," << py;
      ink += b->Pixels(px, py) != clWhite;
    }
  EXPECT_GT(ink, 40) << "the banner's text, not just its box";
}

// Every allocation in turn is made to fail while a board is built: whatever
// step throws, nothing the board had taken is left allocated.
TEST(RulesBoardLifecycle, ABoardThatFailsToBuildLeavesNothingAllocated) {
#ifdef _WIN32
  // The operators above replace those of this executable alone: Qt's DLLs
  // allocate and free through their own, so the count would not balance.
  GTEST_SKIP() << "the allocation count needs one operator new for the "
                  "whole process (Linux)";
#endif
  const auto sheet = LoadSheet();
  {  // the toolkit's first use
    TDispGroup first(sheet.get(), 1, 2, 15, 20);
  }
  int failures = 0;
  for (long n = 1; n < 1000; ++n) {
    const long before = injected::live;
    bool built = false;
    injected::countdown = n;
    try {
      TDispGroup g(sheet.get(), 1, 2, 15, 20);
      built = true;
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    injected::countdown = 0;
    EXPECT_EQ(injected::live, before)
        << "left allocated when allocation " << n << " failed";
    if (built) break;
  }
  // The sheet, its bitmap, the timer, the board's rows and the piece at
  // least; the last attempt built the board.
  EXPECT_GE(failures, 5);
}

}  // namespace
