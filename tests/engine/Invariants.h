// What must hold of a board in play after every operation, whatever was
// pressed or chosen before. Shared by the random-play tests, the window's
// random-play test and the fuzz target, so it reports faults as text and
// knows nothing of any test framework.
//
// TPlayChecker follows one board. Bracket every operation on the board with
// Before() and After() (or let the checker run it: Tick(), Key(), ...) and
// After() checks:
//   - the array: its size; walls, ceiling and floor 1; everything outside
//     the walled field 0; every play-area cell 0 or 1 (a 2, a removed row,
//     never outlives the tick that removes it); no full row after a tick;
//   - the piece: a shape its kind can reach, its box where the rules keep
//     it (rows top ... bottom, columns left - 1 ... right); a falling piece
//     (active 1) on empty play-area cells with a tile from 4 to
//     tilecount - 2; a landed or lost one inactive with tile 1;
//   - the score: never falls, a multiple of 15, changed only by a tick and
//     by at most three rows in it;
//   - the clock and the grid: what the operation says it does to them, a
//     lost game's clock stopped, a restarted one running;
//   - the canvas: every cell of the walled field shows what the board holds
//     (walls tile 0, settled cells tile 1, empty cells background or grid
//     lines, the falling piece its tile) and the score text reads the score.
//     The rules themselves leave stale pixels in three cases: the loss
//     banner, a lost piece drawn with tile 1 where it was never written, and
//     the piece of a restart, which is not drawn until the next tick or key.
//     The cells concerned are marked stale and may show background, text,
//     grid and tile-1 pixels until they are seen exact again; nothing else
//     is excused.
#pragma once

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Udiamonds.h"
#include "platform/Graphics.h"

namespace play {

// What an operation was, for the checks that depend on it.
enum class TOp {
  Tick,         // one notification of the clock
  Key,          // keydown(arg)
  Restart,      // restart()
  SetGrid,      // setgrid(arg != 0)
  SetRunning,   // setrunning(arg != 0)
  SetInterval,  // setinterval(arg)
  Paint,        // the window's full repaint of a new board
  Other,        // anything else that may draw but changes no state
};

// The orientations a piece of the kind can reach in play.
inline std::vector<TMatrix> Orientations(int kind) {
  std::vector<TMatrix> all;
  if (kind < 1 || kind > 7) return all;
  TDiamonds any(4, 0, 0, kind);
  TMatrix m = shapes[kind];
  for (int i = 0; i < (kind == 7 ? 1 : 4); ++i) {
    if (std::find(all.begin(), all.end(), m) == all.end()) all.push_back(m);
    m = any.rotate(m);
  }
  return all;
}

// Counts of what play reached, so that a test can tell whether its random
// play went where it should.
struct TCoverage {
  long ops = 0;              // operations checked
  long ticks = 0;
  long keysActed = 0;        // game keys taken while a piece fell
  long tickLandings = 0;     // a falling piece landed by a tick
  long keyLandings = 0;      // landed by the Down key
  long rowsRemoved[4] = {};  // ticks removing 0, 1, 2, 3 rows
  long topRowRemoved = 0;    // ticks that removed a full top row
  long losses = 0;
  long lostTicks = 0;        // ticks that continued after a loss
  long lostWritten = 0;      // ... writing the lost piece into the heap
  long lostUnwritten = 0;    // ... leaving it unwritten where it stands
  long restarts = 0;
  long gridTicks = 0;        // ticks drawn with the grid on
  long staleSeen = 0;        // checks where stale cells were excused
  long boards = 0;           // boards followed

  void Add(const TCoverage& o) {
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
  std::string Text() const {
    auto n = [](long v) { return std::to_string(v); };
    return "ops " + n(ops) + ", ticks " + n(ticks) + ", keys acted " +
           n(keysActed) + ", landings by tick " + n(tickLandings) +
           " / by Down " + n(keyLandings) + ", ticks removing 1/2/3 rows " +
           n(rowsRemoved[1]) + "/" + n(rowsRemoved[2]) + "/" +
           n(rowsRemoved[3]) + ", top row removed " + n(topRowRemoved) +
           ", losses " + n(losses) + ", ticks after a loss " + n(lostTicks) +
           " (lost piece written " + n(lostWritten) + ", left unwritten " +
           n(lostUnwritten) + "), restarts " +
           n(restarts) + ", grid ticks " + n(gridTicks) +
           ", checks excusing stale cells " + n(staleSeen) + ", boards " +
           n(boards);
  }
};

class TPlayChecker {
 public:
  // Follows G, which must have its canvas set. Paint() gives it the picture
  // the window gives a new board; until then the canvas is not checked.
  explicit TPlayChecker(TDispGroup& G) : g_(G) {
    const int cells = (g_.bottom + 1) * (g_.right + 1);
    stale_.assign(std::size_t(cells), 0);
    exempt_.assign(std::size_t(cells), 0);
    ++coverage.boards;
    Measure();
  }
  TPlayChecker(const TPlayChecker&) = delete;
  TPlayChecker& operator=(const TPlayChecker&) = delete;

  TCoverage coverage;

  // ------------------------------------------------------- running ops

  // The window's full picture of the board: background, walls, heap and
  // score, piece.
  std::string Paint() {
    Before(TOp::Paint);
    TCanvas* c = g_.canvas;
    c->FillRect(Rect(0, 0, c->Width(), c->Height()));
    g_.drawwalls();
    g_.drawboard(1);
    g_.drawdiamond();
    return After();
  }
  std::string Tick() {
    Before(TOp::Tick);
    g_.tick(nullptr);
    return After();
  }
  std::string Key(std::uint16_t key) {
    Before(TOp::Key, key);
    g_.keydown(key);
    return After();
  }
  std::string Restart() {
    Before(TOp::Restart);
    g_.restart();
    return After();
  }
  std::string SetGrid(bool value) {
    Before(TOp::SetGrid, value);
    g_.setgrid(value);
    return After();
  }
  std::string SetRunning(bool value) {
    Before(TOp::SetRunning, value);
    g_.setrunning(value);
    return After();
  }
  std::string SetInterval(std::uint32_t value) {
    Before(TOp::SetInterval, value);
    g_.setinterval(value);
    return After();
  }

  // Checks the board as it stands, as after an operation that changed
  // nothing of it (for callers that cannot bracket what happened).
  std::string Check() {
    Before(TOp::Other);
    return After();
  }
  // The window painted the board afresh: checks it as after Paint().
  std::string Painted() {
    Before(TOp::Paint);
    return After();
  }

  // ------------------------------------------------ bracketing an op

  void Before(TOp op, std::uint32_t arg = 0) {
    op_ = op;
    arg_ = arg;
    old_ = *g_.diamond;
    oldScore_ = g_.score;
    oldRunning_ = g_.getrunning();
    oldInterval_ = g_.getinterval();
    oldGrid_ = g_.showgrid;
    oldLost_ = lost_;
    oldBlocked_ = op == TOp::Tick && Blocked(old_);
    landsNow_ = op == TOp::Tick && (old_.active == 0 || oldBlocked_);
    topRowFull_ = landsNow_ && TopRowFullAfterLanding(old_);
  }

  // Checks the board after the operation named in Before(); returns "" or
  // what is wrong.
  std::string After() {
    ++coverage.ops;
    std::string fault = CheckOperation();
    if (fault.empty()) fault = CheckArray();
    if (fault.empty()) fault = CheckPiece();
    if (fault.empty() && painted_) fault = CheckCanvas();
    lastScore_ = g_.score;
    return fault;
  }

  // Checks only the cells the canvas reports changed, whose expected look
  // changed or that are stale; each Paint and every 64th check looks at all.
  // Takes the canvas's record of changes, so only for a canvas that nothing
  // else shows.
  void TrackChanges(bool On) { tracking_ = On; }

  // Whether the game stands lost (the piece appeared on the heap and no
  // tick or restart has followed).
  bool Lost() const { return lost_; }

 private:
  // ------------------------------------------------------ the rules

  const std::vector<std::vector<std::int32_t>>& B() const { return g_.board; }

  // Whether movedown would find the piece blocked.
  bool Blocked(const TDiamonds& d) const {
    for (int r = 0; r <= 2; ++r)
      for (int c = 0; c <= 2; ++c)
        if (d.y + r + 1 <= g_.bottom &&
            d.cells[r][c] + B()[d.y + r + 1][d.x + c] > 1)
          return true;
    return false;
  }

  bool TopRowFullAfterLanding(const TDiamonds& d) const {
    if (d.y != g_.top) return false;
    for (int c = g_.left; c < g_.right; ++c) {
      const int j = c - d.x;
      const bool piece = j >= 0 && j <= 2 && d.cells[0][j] == 1;
      if (!piece && B()[g_.top][c] == 0) return false;
    }
    return true;
  }

  static std::string At(int col, int row) {
    return "(column " + std::to_string(col) + ", row " + std::to_string(row) +
           ")";
  }

  std::string CheckOperation() {
    const TDiamonds& d = *g_.diamond;
    const bool running = g_.getrunning();
    if (g_.score < oldScore_)
      return "the score fell from " + std::to_string(oldScore_) + " to " +
             std::to_string(g_.score);
    if (g_.score % 15 != 0)
      return "the score " + std::to_string(g_.score) + " is no multiple of 15";
    const int rows = (g_.score - oldScore_) / 15;
    if (op_ != TOp::Tick && rows != 0)
      return "the score changed outside a tick";
    if (rows > 3) return "one tick removed " + std::to_string(rows) + " rows";
    if (op_ != TOp::SetInterval && g_.getinterval() != oldInterval_)
      return "the clock period changed";
    if (op_ != TOp::SetGrid && g_.showgrid != oldGrid_)
      return "the grid switched by itself";

    switch (op_) {
      case TOp::Tick: {
        ++coverage.ticks;
        if (g_.showgrid) ++coverage.gridTicks;
        if (oldLost_) ++coverage.lostTicks;
        if (landsNow_ && old_.active > 0) ++coverage.tickLandings;
        ++coverage.rowsRemoved[rows];
        if (topRowFull_ && rows > 0) ++coverage.topRowRemoved;
        if (!landsNow_ && rows != 0)
          return "a tick removed rows without a landing";
        // A landed or lost piece is replaced; a falling one moves down.
        if (landsNow_ == (d.active > 0 && d.y == old_.y + 1 && d.x == old_.x))
          return landsNow_ ? "the landed piece was not replaced"
                           : "the falling piece did not move down one row";
        if (oldLost_) ++(oldBlocked_ ? coverage.lostWritten
                                     : coverage.lostUnwritten);
        if (g_.showgrid) gridEverOn_ = true;
        // The old piece, if it had landed or was lost, is drawn with tile 1
        // where it stands, written or not.
        if (old_.active == 0) MarkPiece(old_);
        if (landsNow_ && d.active == 0) {
          ++coverage.losses;
          lost_ = true;
          MarkBanner();
          if (running) return "the game was lost and the clock runs on";
        } else {
          lost_ = false;
          if (running != oldRunning_) return "a tick switched the clock";
        }
        break;
      }
      case TOp::Key: {
        const bool game = arg_ == 32 || (arg_ >= 37 && arg_ <= 40);
        if (arg_ == 13) {
          if (running == oldRunning_) return "Enter did not switch the clock";
        } else if (running != oldRunning_) {
          return "key " + std::to_string(arg_) + " switched the clock";
        }
        if (game && old_.active > 0) {
          ++coverage.keysActed;
          if (d.active == 0) ++coverage.keyLandings;
        }
        if (!game || old_.active == 0) {
          if (!SamePiece(old_, d))
            return "key " + std::to_string(arg_) + " changed the piece";
        } else {
          const int moved = std::abs(d.x - old_.x) + std::abs(d.y - old_.y);
          if (moved > 1) return "a key moved the piece more than one cell";
          if (arg_ != 40 && d.active == 0) return "a sideways key landed it";
        }
        if (arg_ == 40 && old_.active > 0 && d.active == 0 && d.tile != 1)
          return "a piece landed by Down keeps its tile";
        break;
      }
      case TOp::Restart: {
        ++coverage.restarts;
        lost_ = false;
        if (!running) return "restart left the clock stopped";
        for (int r = g_.top; r < g_.bottom; ++r)
          for (int c = g_.left; c < g_.right; ++c)
            if (B()[r][c] != 0)
              return "restart left " + At(c, r) + " filled";
        if (d.active != 1 || d.y != g_.top ||
            d.x != (g_.right + g_.left) / 2 - 1)
          return "restart's piece is not waiting at the top centre";
        // It is not drawn until the next tick or key.
        MarkPiece(d);
        break;
      }
      case TOp::SetGrid:
        if (g_.showgrid != (arg_ != 0)) return "setgrid did not take";
        if (arg_ != 0) gridEverOn_ = true;
        // setgrid redraws the piece, also a lost one that was never written.
        if (!(oldGrid_ && arg_ != 0) && d.active == 0) MarkPiece(d);
        if (running != oldRunning_) return "setgrid switched the clock";
        break;
      case TOp::SetRunning:
        if (running != (arg_ != 0)) return "setrunning did not take";
        break;
      case TOp::SetInterval:
        if (g_.getinterval() != arg_) return "setinterval did not take";
        if (running != oldRunning_) return "setinterval switched the clock";
        break;
      case TOp::Paint:
        painted_ = true;
        std::fill(stale_.begin(), stale_.end(), 0);
        gridEverOn_ = false;  // the walls are drawn afresh
        if (d.active == 0) MarkPiece(d);
        break;
      case TOp::Other:
        break;
    }
    if (op_ != TOp::Tick && op_ != TOp::Restart && op_ != TOp::Key &&
        !SamePiece(old_, d))
      return "the piece changed outside a tick, key or restart";
    return "";
  }

  static bool SamePiece(const TDiamonds& a, const TDiamonds& b) {
    return a.cells == b.cells && a.kind == b.kind && a.x == b.x &&
           a.y == b.y && a.tile == b.tile && a.active == b.active;
  }

  std::string CheckArray() const {
    const auto& b = B();
    if (int(b.size()) != g_.bottom + 1) return "the array lost rows";
    for (int r = 0; r <= g_.bottom; ++r) {
      if (int(b[r].size()) != g_.right + 1)
        return "row " + std::to_string(r) + " has the wrong length";
      for (int c = 0; c <= g_.right; ++c) {
        const int v = b[r][c];
        const bool outside = r < g_.top - 1 || c < g_.left - 1;
        const bool border = !outside && (c == g_.left - 1 || c == g_.right ||
                                         r == g_.top - 1 || r == g_.bottom);
        if (outside && v != 0)
          return At(c, r) + " outside the field holds " + std::to_string(v);
        if (border && v != 1)
          return "wall, ceiling or floor " + At(c, r) + " holds " +
                 std::to_string(v);
        if (!outside && !border && v != 0 && v != 1)
          return "play-area cell " + At(c, r) + " holds " + std::to_string(v);
      }
    }
    if (op_ == TOp::Tick)
      for (int r = g_.top; r < g_.bottom; ++r) {
        bool full = true;
        for (int c = g_.left; c < g_.right; ++c) full = full && b[r][c] != 0;
        if (full) return "row " + std::to_string(r) + " is full after a tick";
      }
    return "";
  }

  std::string CheckPiece() const {
    const TDiamonds& d = *g_.diamond;
    if (d.kind < 1 || d.kind > 7) return "piece of kind " + std::to_string(d.kind);
    const auto all = Orientations(d.kind);
    if (std::find(all.begin(), all.end(), d.cells) == all.end())
      return "the piece has a shape its kind cannot reach";
    if (d.y < g_.top || d.y + 2 > g_.bottom || d.x < g_.left - 1 ||
        d.x + 2 > g_.right)
      return "the piece's box at " + At(d.x, d.y) + " leaves the field";
    if (d.active == 0) {
      if (d.tile != 1) return "an inactive piece keeps tile " + std::to_string(d.tile);
      return "";
    }
    if (d.active != 1) return "active holds " + std::to_string(d.active);
    if (d.tile < 4 || d.tile > g_.tilecount - 2)
      return "a falling piece with tile " + std::to_string(d.tile);
    for (int r = 0; r <= 2; ++r)
      for (int c = 0; c <= 2; ++c) {
        if (d.cells[r][c] != 1) continue;
        const int col = d.x + c, row = d.y + r;
        if (col < g_.left || col >= g_.right || row < g_.top ||
            row >= g_.bottom)
          return "a falling piece's cell " + At(col, row) +
                 " is outside the play area";
        if (B()[row][col] != 0)
          return "a falling piece's cell " + At(col, row) +
                 " lies on a filled cell";
      }
    return "";
  }

  // ------------------------------------------------------- the canvas

  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
  static constexpr std::uint32_t kBlack = 0xFF000000u;
  static constexpr std::uint32_t kGridPixel = 0xFFF0F0FFu;  // $00FFF0F0

  std::size_t Index(int col, int row) const {
    return std::size_t(row) * std::size_t(g_.right + 1) + std::size_t(col);
  }

  // Pixel rectangle of the cell.
  TRect CellRect(int col, int row) const {
    const int cs = g_.cellsize;
    return Rect(col * cs, row * cs, col * cs + cs, row * cs + cs);
  }

  void MarkRect(const TRect& px, std::vector<std::uint8_t>& mask) {
    const int cs = g_.cellsize;
    if (px.IsEmpty() || cs <= 0) return;
    for (int row = 0; row <= g_.bottom; ++row)
      for (int col = 0; col <= g_.right; ++col) {
        const TRect r = CellRect(col, row);
        if (r.Left < px.Right && px.Left < r.Right && r.Top < px.Bottom &&
            px.Top < r.Bottom)
          mask[Index(col, row)] = 1;
      }
  }

  void MarkPiece(const TDiamonds& d) {
    for (int r = 0; r <= 2; ++r)
      for (int c = 0; c <= 2; ++c)
        if (d.cells[r][c] == 1) {
          const int col = d.x + c, row = d.y + r;
          if (col >= 0 && col <= g_.right && row >= 0 && row <= g_.bottom)
            stale_[Index(col, row)] = 1;
        }
  }

  void MarkBanner() {
    MarkRect(banner_, stale_);
    bannerDrawn_ = true;
  }

  // Where the loss banner and the score text fall: measured with the
  // canvas's font on a canvas of our own.
  void Measure() {
    scratch_ = std::make_unique<TBitmap>();
    TCanvas* s = scratch_->Canvas();
    s->Font = g_.canvas->Font;
    s->Font.Size = 20;
    const int w = s->TextWidth("失败") / 2;
    const int x = g_.right / 2 * g_.cellsize - w;
    const int y = g_.bottom / 2 * g_.cellsize;
    banner_ = Rect(x, y, x + s->TextWidth("失败!"), y + s->TextHeight("失败!"));
    s->Font = g_.canvas->Font;
  }

  // The score text as drawn at (0, 0) of a white box of its own size.
  const QImage& ScoreImage(int score) {
    auto it = scores_.find(score);
    if (it != scores_.end()) return it->second;
    const std::string text = "得分:" + std::to_string(score);
    TCanvas* s = scratch_->Canvas();
    s->Font = g_.canvas->Font;
    s->Brush = g_.canvas->Brush;
    scratch_->SetSize(s->TextWidth(text), s->TextHeight(text));
    s->FillRect(Rect(0, 0, scratch_->Width(), scratch_->Height()));
    s->TextOut(0, 0, text);
    if (scores_.size() > 64) scores_.clear();
    return scores_.emplace(score, s->Snapshot()).first->second;
  }

  // Cells the score text reaches into (possible only with small tiles): the
  // text is drawn over them on every tick, so they are not checked.
  void ExemptScore(const QImage& text) {
    const TRect box =
        Rect(g_.left, 0, g_.left + text.width(), text.height());
    if (box.Right > scoreBox_.Right || box.Bottom > scoreBox_.Bottom) {
      scoreBox_ = box;
      MarkRect(box, exempt_);
    }
  }

  // The expected look of a cell: a tile of the sheet, or background.
  struct TExpect {
    int tile;   // -1 for background
    bool grid;  // grid lines may show on the cell's top and left edge
    bool wallGridColumn, wallGridRow;  // the grid's closing lines
  };

  TExpect Expected(int col, int row) const {
    const TDiamonds& d = *g_.diamond;
    const bool border = col == g_.left - 1 || col == g_.right ||
                        row == g_.top - 1 || row == g_.bottom;
    if (border) {
      return {0, false,
              gridEverOn_ && col == g_.right && row >= g_.top &&
                  row < g_.bottom,
              gridEverOn_ && row == g_.bottom && col >= g_.left &&
                  col < g_.right};
    }
    const int r = row - d.y, c = col - d.x;
    if (d.active > 0 && r >= 0 && r <= 2 && c >= 0 && c <= 2 &&
        d.cells[r][c] == 1)
      return {d.tile, false, false, false};
    if (B()[row][col] == 1) return {1, false, false, false};
    return {-1, g_.showgrid, false, false};
  }

  // Whether the cell's pixels on the canvas match E; Stale also lets each
  // pixel be background, text, grid or the tile-1 pixel of its place.
  bool Matches(int col, int row, const TExpect& e, bool stale) const {
    const QImage& img = g_.canvas->Image();
    const TBitmap* tiles = g_.sheet->Bitmap();
    const QImage& sheet = tiles->Image();
    const int cs = g_.cellsize;
    const TRect cell = CellRect(col, row);
    const int x0 = std::max(cell.Left, 0), y0 = std::max(cell.Top, 0);
    const int x1 = std::min(cell.Right, img.width());
    const int y1 = std::min(cell.Bottom, img.height());
    if (x0 >= x1 || y0 >= y1) return true;  // off the canvas
    if (int(white_.size()) < cs) white_.assign(std::size_t(cs), kWhite);
    const int tx = e.tile >= 0 ? e.tile % 4 * cs : 0;
    const int ty = e.tile >= 0 ? e.tile / 4 * cs : 0;
    const int ox = 1 % 4 * cs, oy = 1 / 4 * cs;  // tile 1
    for (int y = y0; y < y1; ++y) {
      const auto* got =
          reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
      const int py = y - cell.Top;
      // want[x] is the expected pixel for canvas column x.
      const std::uint32_t* want =
          e.tile >= 0 ? reinterpret_cast<const std::uint32_t*>(
                            sheet.constScanLine(ty + py)) + tx - cell.Left
                      : white_.data() - cell.Left;
      // Pixels that may show a grid line: the whole top row of the cell, or
      // its leftmost pixel.
      const bool lineRow = (e.grid || e.wallGridRow) && py == 0;
      const bool lineColumn = (e.grid || e.wallGridColumn) && x0 == cell.Left;
      int from = x0;
      if (!stale && !lineRow) {
        if (lineColumn) {
          if (got[x0] != want[x0] && got[x0] != kGridPixel) return false;
          from = x0 + 1;
        }
        if (std::memcmp(got + from, want + from,
                        std::size_t(x1 - from) * 4) != 0)
          return false;
        continue;
      }
      const auto* one = reinterpret_cast<const std::uint32_t*>(
                            sheet.constScanLine(oy + py)) + ox - cell.Left;
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = got[x];
        if (p == want[x]) continue;
        if (p == kGridPixel && (lineRow || (lineColumn && x == x0))) continue;
        if (stale && (p == kWhite || p == kBlack || p == kGridPixel ||
                      p == one[x]))
          continue;
        return false;
      }
    }
    return true;
  }

  std::string CheckCanvas() {
    const QImage& text = ScoreImage(g_.score);
    ExemptScore(text);
    bool excused = false;
    TRect changed{};
    bool full = true;
    if (tracking_) {
      changed = g_.canvas->TakeChanged();
      full = op_ == TOp::Paint || ++sinceFull_ >= 64;
      if (full) sinceFull_ = 0;
    }
    if (expectCode_.size() != stale_.size()) expectCode_.assign(stale_.size(), -1);
    for (int row = g_.top - 1; row <= g_.bottom; ++row)
      for (int col = g_.left - 1; col <= g_.right; ++col) {
        const std::size_t i = Index(col, row);
        if (exempt_[i]) continue;
        const TExpect e = Expected(col, row);
        const int code = (e.tile + 1) | e.grid << 8 | e.wallGridColumn << 9 |
                         e.wallGridRow << 10;
        if (!full && !stale_[i] && expectCode_[i] == code) {
          const TRect r = CellRect(col, row);
          if (!(r.Left < changed.Right && changed.Left < r.Right &&
                r.Top < changed.Bottom && changed.Top < r.Bottom))
            continue;  // neither its pixels nor what it should show changed
        }
        expectCode_[i] = code;
        if (Matches(col, row, e, false)) {
          stale_[i] = 0;
          continue;
        }
        if (stale_[i] && Matches(col, row, e, true)) {
          excused = true;
          continue;
        }
        return "the canvas at cell " + At(col, row) + " does not show " +
               (e.tile < 0 ? std::string("background")
                           : "tile " + std::to_string(e.tile)) +
               (stale_[i] ? " (nor stale pixels)" : "");
      }
    if (excused) ++coverage.staleSeen;

    // The score text, unless the banner or the field reaches it.
    const TRect box = Rect(g_.left, 0, g_.left + text.width(), text.height());
    const bool banner = bannerDrawn_ && box.Left < banner_.Right &&
                        banner_.Left < box.Right && box.Top < banner_.Bottom &&
                        banner_.Top < box.Bottom;
    if (!banner && box.Bottom <= (g_.top - 1) * g_.cellsize) {
      const QImage& img = g_.canvas->Image();
      const int x1 = std::min(box.Right, img.width());
      const int y1 = std::min(box.Bottom, img.height());
      for (int y = 0; y < y1 && box.Left < x1; ++y) {
        const auto* got =
            reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        const auto* want =
            reinterpret_cast<const std::uint32_t*>(text.constScanLine(y));
        if (std::memcmp(got + box.Left, want, std::size_t(x1 - box.Left) * 4))
          return "the score text does not read " + std::to_string(g_.score);
      }
    }
    return "";
  }

  TDispGroup& g_;
  TOp op_ = TOp::Other;
  std::uint32_t arg_ = 0;
  TDiamonds old_{0, 0, 0, 0};
  std::int32_t oldScore_ = 0, lastScore_ = 0;
  bool oldRunning_ = false, oldGrid_ = false, oldLost_ = false;
  bool oldBlocked_ = false;
  std::uint32_t oldInterval_ = 0;
  bool landsNow_ = false, topRowFull_ = false;
  bool lost_ = false;
  bool painted_ = false;
  bool tracking_ = false;
  long sinceFull_ = 0;
  std::vector<int> expectCode_;  // per cell: the look last checked
  bool gridEverOn_ = false;
  bool bannerDrawn_ = false;
  TRect banner_{};
  TRect scoreBox_{};
  std::vector<std::uint8_t> stale_;   // per cell: stale pixels excused
  std::vector<std::uint8_t> exempt_;  // per cell: under the score text
  std::unique_ptr<TBitmap> scratch_;
  std::map<int, QImage> scores_;
  mutable std::vector<std::uint32_t> white_;  // a row of background
};

}  // namespace play
