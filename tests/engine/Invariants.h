// What must hold of a board in play after every operation, whatever came
// before. Shared by the random-play test, the window's random-play test and
// the fuzz target, so it reports faults as text.
//
// TPlayChecker follows one board. Bracket every operation on the board with
// Before() and After() (or let the checker run it: Tick(), Key(), ...);
// After() compares
//   - the board and the piece with the outcome the operation must have. A
//     tick moves a falling piece down one row, or the piece has landed
//     resting on the heap or the floor: then it is written into the board,
//     the full rows go (the rows above move down, empty rows come in at the
//     top), the score rises by 15 a row, and a new piece waits at the top
//     centre, unless it overlaps the heap and the game is lost with the
//     clock stopped. A key moves or turns a falling piece one step or not
//     at all, Down may land it; Enter switches the clock; a restart empties
//     the play area and runs the clock; a setting takes. Nothing else
//     changes. Walls, ceiling and floor stay, and a falling piece lies on
//     empty cells of the play area with a piece tile.
//   - the canvas with the board, every cell of the walled field, every
//     time: walls tile 0, settled cells tile 1, the falling piece its tile,
//     empty cells the background (with the grid's lines on their top and
//     left edge while it is on), and the score text above the field. The
//     rules themselves leave stale pixels in three places: under the loss
//     banner, where a lost piece was drawn with tile 1 but never written,
//     and on a restart's piece, which is not drawn until the next tick or
//     key. Those cells may show background, text, grid and tile-1 pixels
//     until they are seen exact again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Udiamonds.h"

namespace play {

// What an operation was, for the outcome it must have.
enum class TOp {
  Tick,         // one notification of the clock
  Key,          // keydown(arg)
  Restart,      // restart()
  SetGrid,      // setgrid(arg != 0)
  SetRunning,   // setrunning(arg != 0)
  SetInterval,  // setinterval(arg)
  Paint,        // the window's full picture of a new board
  Other,        // anything that changes none of the board's state
};

// Counts of what play reached, so that a test can tell whether its random
// play went where it should.
struct TCoverage {
  long ops = 0;  // operations checked
  long ticks = 0;
  long keysActed = 0;        // game keys taken while a piece fell
  long tickLandings = 0;     // a falling piece landed by a tick
  long keyLandings = 0;      // landed by the Down key
  long rowsRemoved[4] = {};  // ticks removing 0, 1, 2, 3 rows
  long topRowRemoved = 0;    // ticks that removed the top row of the field
  long losses = 0;
  long lostTicks = 0;      // ticks that went on after a loss
  long lostWritten = 0;    // ... writing the lost piece into the heap
  long lostUnwritten = 0;  // ... leaving it unwritten where it stands
  long restarts = 0;
  long gridTicks = 0;  // ticks drawn with the grid on
  long staleSeen = 0;  // checks where stale cells were excused
  long boards = 0;     // boards followed

  void Add(const TCoverage& o);
  std::string Text() const;
};

using TBoard = std::vector<std::vector<std::int32_t>>;

class TPlayChecker {
 public:
  // Follows G, which must have its canvas set. Paint() or Painted() tells
  // it that the window drew the board afresh; until then the canvas is not
  // checked.
  explicit TPlayChecker(TDispGroup& G);
  TPlayChecker(const TPlayChecker&) = delete;
  TPlayChecker& operator=(const TPlayChecker&) = delete;

  TCoverage coverage;

  // Each runs one operation on the board and checks it; "" or what is
  // wrong. Paint() is the window's full picture of a new board: background,
  // walls, heap and score, piece.
  std::string Paint();
  std::string Tick();
  std::string Key(std::uint16_t key);
  std::string Restart();
  std::string SetGrid(bool value);
  std::string SetRunning(bool value);
  std::string SetInterval(std::uint32_t value);
  // Checks the board as it stands, for callers that cannot bracket what
  // happened; Painted() after the window drew it afresh.
  std::string Check();
  std::string Painted();

  // For an operation run by the caller: Before() it, After() it. After()
  // returns "" or what is wrong.
  void Before(TOp op, std::uint32_t arg = 0);
  std::string After();

  // Whether the game stands lost (the piece appeared on the heap and no
  // tick or restart has followed).
  bool Lost() const { return lost_; }

 private:
  // What a cell must show: a tile (or the background), and whether the
  // grid's lines may cross its top row and its left column of pixels.
  struct TLook {
    int tile;
    bool lineTop, lineLeft;
  };

  std::string CheckBoardAndPiece() const;
  std::string CheckOutcome();
  std::string CheckTick();
  std::string CheckKey();
  std::string CheckCanvas();
  bool Border(int col, int row) const;
  bool Rests(const TDiamonds& d, const TBoard& board) const;
  TBoard Cleared(TBoard board, int& rows, bool& top) const;
  bool New(const TDiamonds& d) const;
  void MarkPiece(const TDiamonds& d);
  void MarkRect(const TRect& px);
  TLook Look(int col, int row) const;

  TDispGroup& g_;
  TOp op_ = TOp::Other;
  std::uint32_t arg_ = 0;
  // The state before the operation.
  TBoard board_;
  TDiamonds piece_{0, 0, 0, 0};
  std::int32_t score_ = 0;
  bool running_ = false, grid_ = false;
  std::uint32_t interval_ = 0;

  bool lost_ = false;
  bool painted_ = false;
  bool wallLines_ = false;  // the grid's last lines may be on the walls
  bool bannerDrawn_ = false;
  TRect banner_;
  std::vector<std::vector<bool>> stale_;  // [row][col]: stale pixels excused
  TBitmap scratch_;                       // for measuring and drawing text
};

}  // namespace play
