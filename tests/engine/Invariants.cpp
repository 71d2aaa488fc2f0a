/*
 * Judges a board after each operation by comparing it with a copy taken before. Before() stores
 * the old state, the operation runs, and After() goes through three stages: the board and piece
 * taken alone, the change since the copy, then the pixels of the canvas. The second stage also
 * updates the marks that the third relies on: whether the canvas was ever painted, and which cells
 * may still show stale pixels. A fault comes back as text, an empty string means none, and the
 * first fault ends the check.
 */
#include "Invariants.h"

#include <algorithm>
#include <cstring>

#include "BoardShot.h"

namespace play {
namespace {

std::string At(int col, int row) {
  return "(column " + std::to_string(col) + ", row " + std::to_string(row) +
         ")";
}

// Whether b is a, moved by (dx, dy) and otherwise the same.
bool Moved(const TDiamonds& a, int dx, int dy, const TDiamonds& b) {
  // With both offsets 0 this is the test for an unchanged piece, as CheckOutcome and CheckKey use
  // it.
  return b.x == a.x + dx && b.y == a.y + dy && b.cells == a.cells &&
         b.kind == a.kind && b.tile == a.tile && b.active == a.active;
}

// Board with the cells of d written into it.
TBoard With(TBoard board, const TDiamonds& d) {
  // The board came in by value, so the caller's snapshot stays as it was. Indexes are not tested
  // here: d must already have passed the box test in CheckBoardAndPiece.
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c)
      if (d.cells[r][c] == 1) board[d.y + r][d.x + c] = 1;
  return board;
}

// Right and Bottom lie outside a rectangle, so two that share just an edge do not meet: 0 to 16
// and 16 to 32 give false.
bool Meet(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom &&
         b.Top < a.Bottom;
}

}  // namespace

// A new counter has to be added here too, or it is lost when TPlayer folds a finished board's
// counts into its own.
void TCoverage::Add(const TCoverage& o) {
  ops += o.ops;
  ticks += o.ticks;
  keysActed += o.keysActed;
  tickLandings += o.tickLandings;
  keyLandings += o.keyLandings;
  for (int i = 0; i < 4; ++i) rowsRemoved[i] += o.rowsRemoved[i];
  topRowRemoved += o.topRowRemoved;
  losses += o.losses;
  lostTicks += o.lostTicks;
  lostWritten += o.lostWritten;
  lostUnwritten += o.lostUnwritten;
  restarts += o.restarts;
  gridTicks += o.gridTicks;
  staleSeen += o.staleSeen;
  boards += o.boards;
}

std::string TCoverage::Text() const {
  auto n = [](long v) { return std::to_string(v); };
  // rowsRemoved[0] is left out of the text; it counts plain falls as well as landings that
  // completed no row.
  return "ops " + n(ops) + ", ticks " + n(ticks) + ", keys acted " +
         n(keysActed) + ", landings by tick " + n(tickLandings) +
         " / by Down " + n(keyLandings) + ", ticks removing 1/2/3 rows " +
         n(rowsRemoved[1]) + "/" + n(rowsRemoved[2]) + "/" + n(rowsRemoved[3]) +
         ", top row removed " + n(topRowRemoved) + ", losses " + n(losses) +
         ", ticks after a loss " + n(lostTicks) + " (lost piece written " +
         n(lostWritten) + ", left unwritten " + n(lostUnwritten) +
         "), restarts " + n(restarts) + ", grid ticks " + n(gridTicks) +
         ", checks excusing stale cells " + n(staleSeen) + ", boards " +
         n(boards);
}

TPlayChecker::TPlayChecker(TDispGroup& G) : g_(G) {
  // The same shape that CheckBoardAndPiece demands of the board, walls included, so one [row][col]
  // pair indexes both.
  stale_.assign(std::size_t(g_.bottom + 1),
                std::vector<bool>(std::size_t(g_.right + 1), false));
  // Where the loss banner falls, measured as the rules place it.
  TCanvas* s = scratch_.Canvas();
  s->Font = g_.canvas->Font;
  s->Font.Size = 20;
  // The division comes first: with right 15 and 16-pixel cells this starts from 15 / 2 * 16 = 112,
  // not 120. The text is centred by its width without the exclamation mark, while the box below is
  // as wide as the text with it.
  const int x = g_.right / 2 * g_.cellsize - s->TextWidth("失败") / 2;
  const int y = g_.bottom / 2 * g_.cellsize;
  banner_ = Rect(x, y, x + s->TextWidth("失败!"), y + s->TextHeight("失败!"));
  ++coverage.boards;
}

std::string TPlayChecker::Paint() {
  // A paint may not change the board, so a caller that writes cells itself, as TPlayer::Stage
  // does, must do it before this call takes the snapshot.
  Before(TOp::Paint);
  TCanvas* c = g_.canvas;
  c->FillRect(Rect(0, 0, c->Width(), c->Height()));
  g_.drawwalls();
  g_.drawboard(1);
  g_.drawdiamond();
  return After();
}

std::string TPlayChecker::Tick() {
  Before(TOp::Tick);
  g_.tick(nullptr);
  return After();
}

std::string TPlayChecker::Key(std::uint16_t key) {
  Before(TOp::Key, key);
  g_.keydown(key);
  return After();
}

std::string TPlayChecker::Restart() {
  Before(TOp::Restart);
  g_.restart();
  return After();
}

std::string TPlayChecker::SetGrid(bool value) {
  Before(TOp::SetGrid, value);
  g_.setgrid(value);
  return After();
}

std::string TPlayChecker::SetRunning(bool value) {
  Before(TOp::SetRunning, value);
  g_.setrunning(value);
  return After();
}

std::string TPlayChecker::SetInterval(std::uint32_t value) {
  Before(TOp::SetInterval, value);
  g_.setinterval(value);
  return After();
}

std::string TPlayChecker::Check() {
  // The snapshot and the state are the same here, so the tests for change pass of themselves; what
  // counts is the state of the board, the piece and the canvas.
  Before(TOp::Other);
  return After();
}

std::string TPlayChecker::Painted() {
  Before(TOp::Paint);
  return After();
}

void TPlayChecker::Before(TOp op, std::uint32_t arg) {
  op_ = op;
  arg_ = arg;
  board_ = g_.board;
  piece_ = *g_.diamond;
  score_ = g_.score;
  running_ = g_.getrunning();
  interval_ = g_.getinterval();
  grid_ = g_.showgrid;
}

// The order matters. The first check proves the array sizes, the kind and the piece's box, which
// the later ones use as indexes. CheckOutcome then sets painted_ and the stale marks before the
// canvas is read, so a paint is already checked in its own call. After a fault the remaining steps
// are skipped and the marks may lag behind the board.
std::string TPlayChecker::After() {
  ++coverage.ops;
  std::string fault = CheckBoardAndPiece();
  if (fault.empty()) fault = CheckOutcome();
  if (fault.empty() && painted_) fault = CheckCanvas();
  return fault;
}

std::string TPlayChecker::CheckBoardAndPiece() const {
  const TBoard& b = g_.board;
  if (int(b.size()) != g_.bottom + 1) return "the array lost rows";
  for (int r = 0; r <= g_.bottom; ++r) {
    if (int(b[r].size()) != g_.right + 1)
      return "row " + std::to_string(r) + " has the wrong length";
    for (int c = 0; c <= g_.right; ++c) {
      // This is tested before Border, whose lines run on past the corners: with top 2, column left
      // - 1 of row 0 is on a wall line but above the ceiling, and must hold 0. A want of -1 stands
      // for the play area, where 0 and 1 both pass.
      const bool outside = r < g_.top - 1 || c < g_.left - 1;
      const int want = outside ? 0 : Border(c, r) ? 1 : -1;
      if (want >= 0 ? b[r][c] != want : b[r][c] != 0 && b[r][c] != 1)
        return At(c, r) + " holds " + std::to_string(b[r][c]);
    }
  }
  const TDiamonds& d = *g_.diamond;
  if (d.kind < 1 || d.kind > 7)
    return "a piece of kind " + std::to_string(d.kind);
  // Compares the starting shape and its three further turns. The kind was tested first because it
  // indexes shapes.
  TMatrix m = shapes[d.kind];
  bool reachable = false;
  for (int i = 0; i < 4; ++i, m = d.rotate(m)) reachable |= m == d.cells;
  if (!reachable) return "the piece has a shape its kind cannot reach";
  // The box may overlap the side walls and the floor, but not the ceiling, as its outer cells can
  // be empty. With bounds 1, 2, 15, 20 that gives x from 0 to 13 and y from 2 to 18. It also keeps
  // every cell of the box inside the array.
  if (d.y < g_.top || d.y + 2 > g_.bottom || d.x < g_.left - 1 ||
      d.x + 2 > g_.right)
    return "the piece's box at " + At(d.x, d.y) + " leaves the field";
  // Returning here skips the overlap test below, which an inactive piece may fail: it is already
  // written into the heap, or was lost on top of it.
  if (d.active == 0)
    return d.tile == 1
               ? ""
               : "an inactive piece with tile " + std::to_string(d.tile);
  if (d.active != 1) return "active holds " + std::to_string(d.active);
  if (d.tile < 4 || d.tile > g_.tilecount - 2)
    return "a falling piece with tile " + std::to_string(d.tile);
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c)
      if (d.cells[r][c] == 1 &&
          (Border(d.x + c, d.y + r) || b[d.y + r][d.x + c] != 0))
        return "a falling piece's cell " + At(d.x + c, d.y + r) +
               " lies on a filled cell";
  return "";
}

bool TPlayChecker::Border(int col, int row) const {
  return col == g_.left - 1 || col == g_.right || row == g_.top - 1 ||
         row == g_.bottom;
}

// Whether some cell of d stands right above a filled cell of board.
bool TPlayChecker::Rests(const TDiamonds& d, const TBoard& board) const {
  // Callers pass the board from before the landing; in the later one the piece's own cells would
  // count as support. The floor row holds 1, so standing on the floor counts as resting.
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c)
      if (d.cells[r][c] == 1 && d.y + r + 1 <= g_.bottom &&
          board[d.y + r + 1][d.x + c] != 0)
        return true;
  return false;
}

// Board after its full rows went: the other rows of the play area keep
// their order at the bottom, empty rows come in at the top. Rows counts
// the rows removed; Top tells whether the top row was one of them.
TBoard TPlayChecker::Cleared(TBoard board, int& rows, bool& top) const {
  rows = 0;
  top = false;
  // Copying in place works because to is never above from, so no row is overwritten before it is
  // read. With top 2, bottom 20 and just row 19 full, row 18 goes to 19, and so on up to row 2
  // going to 3; to ends at 2 and that row is emptied.
  int to = g_.bottom - 1;
  for (int from = g_.bottom - 1; from >= g_.top; --from) {
    bool full = true;
    for (int c = g_.left; c < g_.right; ++c) full &= board[from][c] != 0;
    if (full) {
      ++rows;
      top |= from == g_.top;
      continue;
    }
    for (int c = g_.left; c < g_.right; ++c) board[to][c] = board[from][c];
    --to;
  }
  for (; to >= g_.top; --to)
    for (int c = g_.left; c < g_.right; ++c) board[to][c] = 0;
  return board;
}

std::string TPlayChecker::CheckOutcome() {
  const TDiamonds& d = *g_.diamond;
  const bool running = g_.getrunning();
  // Restart is not exempt, so the score has to survive it.
  if (op_ != TOp::Tick && g_.score != score_)
    return "the score changed outside a tick";
  if (op_ != TOp::SetInterval && g_.getinterval() != interval_)
    return "the clock period changed";
  if (op_ != TOp::SetGrid && g_.showgrid != grid_)
    return "the grid switched by itself";
  // A tick is listed because a loss stops the clock; key 13 is Enter.
  const bool clockMayChange = op_ == TOp::Tick || op_ == TOp::SetRunning ||
                              op_ == TOp::Restart ||
                              (op_ == TOp::Key && arg_ == 13);
  if (!clockMayChange && running != running_) return "the clock was switched";
  const bool playMayChange =
      op_ == TOp::Tick || op_ == TOp::Key || op_ == TOp::Restart;
  if (!playMayChange && (!Moved(piece_, 0, 0, d) || g_.board != board_))
    return "the piece or the board changed";

  std::string fault;
  switch (op_) {
    case TOp::Tick:
      fault = CheckTick();
      break;
    case TOp::Key:
      fault = CheckKey();
      break;
    case TOp::Restart:
      ++coverage.restarts;
      lost_ = false;
      if (!running) return "restart left the clock stopped";
      for (int r = g_.top; r < g_.bottom; ++r)
        for (int c = g_.left; c < g_.right; ++c)
          if (g_.board[r][c] != 0)
            return "restart left " + At(c, r) + " filled";
      if (!New(d) || d.active != 1)
        return "restart's piece is not waiting at the top centre";
      MarkPiece(d);  // not drawn until the next tick or key
      break;
    case TOp::SetGrid:
      if (g_.showgrid != (arg_ != 0)) return "setgrid did not take";
      break;
    case TOp::SetRunning:
      if (running != (arg_ != 0)) return "setrunning did not take";
      break;
    case TOp::SetInterval:
      if (g_.getinterval() != arg_) return "setinterval did not take";
      break;
    case TOp::Paint:
      painted_ = true;
      for (auto& row : stale_) row.assign(row.size(), false);
      wallLines_ = false;  // the walls were drawn afresh
      break;
    case TOp::Other:
      break;
  }
  // An inactive piece is drawn with tile 1 wherever it stands, also
  // where it was never written.
  if (d.active == 0) MarkPiece(d);
  // Set again right after a paint if the grid is on, and kept once the grid goes off, since lines
  // already drawn on the walls stay there until the walls are repainted.
  wallLines_ |= g_.showgrid;
  return fault;
}

// Whether d is a piece newdiamond just made.
bool TPlayChecker::New(const TDiamonds& d) const {
  // With bounds 1 and 15 the box starts at column (15 + 1) / 2 - 1 = 7. Active is left to the
  // callers, because a new piece may be lost at once.
  return d.x == (g_.right + g_.left) / 2 - 1 && d.y == g_.top &&
         d.cells == shapes[d.kind];
}

std::string TPlayChecker::CheckTick() {
  const TDiamonds& old = piece_;
  const TDiamonds& d = *g_.diamond;
  const bool running = g_.getrunning();
  ++coverage.ticks;
  if (g_.showgrid) ++coverage.gridTicks;
  if (lost_) ++coverage.lostTicks;
  // A new piece cannot pass for a fall: it starts at row top, and the old one stood at top or
  // lower, so its y is never old.y + 1.
  if (old.active > 0 && Moved(old, 0, 1, d)) {
    ++coverage.rowsRemoved[0];
    if (g_.board != board_ || g_.score != score_)
      return "the board or the score changed while the piece fell";
    if (running != running_) return "a tick switched the clock";
    return "";
  }
  // The piece landed now, or it had landed (by Down) or was lost before:
  // it is written where it stands and full rows go. A lost piece that
  // could still fall is left unwritten (telling which is the rules' own
  // test, so either outcome passes).
  if (old.active > 0) {
    ++coverage.tickLandings;
    if (!Rests(old, board_))
      return "the piece landed at " + At(old.x, old.y) +
             " with nothing under it";
  } else {
    MarkPiece(old);
  }
  int rows = 0;
  bool top = false;
  // After a landing by Down the cells are already in board_, so writing them again changes nothing
  // and just the full rows go. Until it is reassigned below, lost_ still tells of the state before
  // this tick.
  bool matches = g_.board == Cleared(With(board_, old), rows, top);
  if (lost_ && matches) ++coverage.lostWritten;
  if (!matches && old.active == 0 && g_.board == Cleared(board_, rows, top)) {
    matches = true;
    ++coverage.lostUnwritten;
  }
  if (!matches)
    return "the board is not the heap with the piece written and the full "
           "rows removed";
  // A piece spans three rows, so more cannot fill in one landing. The test also keeps the index
  // into rowsRemoved within its four entries.
  if (rows > 3) return std::to_string(rows) + " rows full at once";
  ++coverage.rowsRemoved[rows];
  if (top && rows > 0) ++coverage.topRowRemoved;
  if (g_.score != score_ + 15 * rows)
    return "the score went from " + std::to_string(score_) + " to " +
           std::to_string(g_.score) + " for " + std::to_string(rows) + " rows";
  if (!New(d)) return "the next piece is not at the top centre";
  lost_ = d.active == 0;
  if (!lost_) return running != running_ ? "a tick switched the clock" : "";
  ++coverage.losses;
  MarkRect(banner_);
  bannerDrawn_ = true;
  if (running) return "the game was lost and the clock runs on";
  // The first overlap with a settled cell justifies the loss; getting through the loops without
  // one is the fault.
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c)
      if (d.cells[r][c] == 1 && g_.board[d.y + r][d.x + c] != 0) return "";
  return "the game was lost with the new piece clear of the heap";
}

std::string TPlayChecker::CheckKey() {
  const TDiamonds& old = piece_;
  const TDiamonds& d = *g_.diamond;
  const int key = int(arg_);
  // Both sides are equal in just the two bad cases: Enter with the clock unchanged, or another key
  // with the clock changed.
  if ((key == 13) == (g_.getrunning() == running_))
    return key == 13 ? "Enter did not switch the clock"
                     : "key " + std::to_string(key) + " switched the clock";
  const bool game = key == 32 || (key >= 37 && key <= 40);
  const bool same = Moved(old, 0, 0, d) && g_.board == board_;
  if (!game || old.active == 0)
    return same ? "" : "key " + std::to_string(key) + " changed the game";
  ++coverage.keysActed;
  TDiamonds turned = old;
  if (old.kind != 7) turned.cells = old.rotate(old.cells);
  // A landing by Down leaves the piece in place, inactive and in tile 1. Full rows stay until the
  // next tick, so the board is compared below with the cells written but no rows cleared.
  const bool landed = key == 40 && d.active == 0 && d.tile == 1 &&
                      d.x == old.x && d.y == old.y && d.cells == old.cells;
  if (landed) {
    ++coverage.keyLandings;
    if (!Rests(old, board_))
      return "Down landed the piece at " + At(old.x, old.y) +
             " with nothing under it";
    return g_.board == With(board_, old)
               ? ""
               : "Down landed the piece without writing just its cells";
  }
  if (g_.board != board_) return "a key changed the board";
  // Left, Right and the turns may be blocked and leave the piece as it was. Down has no such way
  // out: it must move the piece a row or land it. The last case serves Space and Up, and for kind
  // 7 turned equals old.
  const bool ok = key == 37   ? Moved(old, -1, 0, d) || same
                  : key == 39 ? Moved(old, 1, 0, d) || same
                  : key == 40 ? Moved(old, 0, 1, d)
                              : Moved(turned, 0, 0, d) || same;
  return ok ? "" : "key " + std::to_string(key) + " moved the piece wrongly";
}

void TPlayChecker::MarkPiece(const TDiamonds& d) {
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c)
      if (d.cells[r][c] == 1) stale_[d.y + r][d.x + c] = true;
}

void TPlayChecker::MarkRect(const TRect& px) {
  const int cs = g_.cellsize;
  // Each cell is tested, so a rectangle that runs off the field needs no clipping. A banner
  // starting at pixel row 160 with 16-pixel cells marks row 10 but not row 9, which ends there.
  for (int row = 0; row <= g_.bottom; ++row)
    for (int col = 0; col <= g_.right; ++col)
      if (Meet(px, Rect(col * cs, row * cs, col * cs + cs, row * cs + cs)))
        stale_[row][col] = true;
}

TPlayChecker::TLook TPlayChecker::Look(int col, int row) const {
  const TDiamonds& d = *g_.diamond;
  // The grid's closing lines fall on the wall cells next to the play area: the top edge of the
  // floor and the left edge of the right wall. The corners get none.
  if (Border(col, row))
    return {0,
            wallLines_ && row == g_.bottom && col >= g_.left && col < g_.right,
            wallLines_ && col == g_.right && row < g_.bottom && row >= g_.top};
  const int r = row - d.y, c = col - d.x;
  // An inactive piece is not expected here; its cells are judged by the board, and MarkPiece
  // excuses the tile 1 drawn over unwritten ones.
  if (d.active > 0 && r >= 0 && r <= 2 && c >= 0 && c <= 2 &&
      d.cells[r][c] == 1)
    return {d.tile, false, false};
  if (g_.board[row][col] == 1) return {1, false, false};
  return {kBackground, g_.showgrid, g_.showgrid};
}

std::string TPlayChecker::CheckCanvas() {
  const TBoardShot shot(g_);
  const int cs = g_.cellsize;

  // The score text, as the canvas draws it on a bitmap of its own.
  const std::string text = "得分:" + std::to_string(g_.score);
  TCanvas* s = scratch_.Canvas();
  // The constructor left this canvas at font size 20, so the board's font is set again before the
  // text is measured.
  s->Font = g_.canvas->Font;
  s->Brush = g_.canvas->Brush;
  scratch_.SetSize(s->TextWidth(text), s->TextHeight(text));
  s->TextOut(0, 0, text);
  const TPixels score = s->Snapshot();
  const TRect scoreBox = Rect(g_.left, 0, g_.left + score.Width, score.Height);

  bool excused = false;
  for (int row = g_.top - 1; row <= g_.bottom; ++row)
    for (int col = g_.left - 1; col <= g_.right; ++col) {
      // With small tiles the score text reaches into the field.
      if (Meet(scoreBox,
               Rect(col * cs, row * cs, col * cs + cs, row * cs + cs)))
        continue;
      const TLook look = Look(col, row);
      auto line = [&](int x, int y, TColor p) {
        return p == kGrid &&
               ((look.lineTop && y == 0) || (look.lineLeft && x == 0));
      };
      if (shot.ShowsTile(col, row, look.tile, line)) {
        // One exact match ends the excuse, and from then on the cell must be exact again until
        // something marks it anew.
        stale_[row][col] = false;
        continue;
      }
      // What the rules leave behind: background, the banner's black text,
      // grid lines, the tile 1 of a lost piece.
      auto leftover = [&](int x, int y, TColor p) {
        // The matching pixel of tile 1, which is second in the sheet's first row and so starts cs
        // pixels in.
        const TColor one = TBoardShot::Colour(shot.sheet.Row(y)[cs + x]);
        return p == clWhite || p == clBlack || p == kGrid || p == one;
      };
      if (stale_[row][col] && shot.ShowsTile(col, row, look.tile, leftover)) {
        excused = true;
        continue;
      }
      return "the canvas at cell " + At(col, row) + " does not show " +
             (look.tile < 0 ? std::string("background")
                            : "tile " + std::to_string(look.tile)) +
             (stale_[row][col] ? " (nor stale pixels)" : "");
    }
  // Counts the check once, however many cells were excused.
  if (excused) ++coverage.staleSeen;

  // The score text, unless the banner or the field reaches it.
  if ((bannerDrawn_ && Meet(scoreBox, banner_)) ||
      scoreBox.Bottom > (g_.top - 1) * cs)
    return "";
  // On a canvas cut narrower than the text's left edge this is 0 or less. The test for w > 0 comes
  // before memcmp, so a negative width is never turned into a huge size.
  const int w = std::min(scoreBox.Right, shot.canvas.Width) - g_.left;
  for (int y = 0; y < std::min(score.Height, shot.canvas.Height); ++y)
    if (w > 0 && std::memcmp(shot.canvas.Row(y) + g_.left, score.Row(y),
                             std::size_t(w) * 4))
      return "the score text does not read " + std::to_string(g_.score);
  return "";
}

}  // namespace play
