// Plays a board at random from a stream of bytes, checking the invariants of
// Invariants.h after every operation. The same bytes always give the same
// play: the board's draws are seeded from the setup, not from the clock.
// Shared by the random-play test (seeded random bytes) and the fuzz target
// (the fuzzer's bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Invariants.h"
#include "engine/Udiamonds.h"
#include "platform/Graphics.h"

namespace play {

// How a run begins: the sheet, the bounds, the canvas and the draws.
struct TSetup {
  // 0 the built-in tile sheet; 1 an 80 x 64 sheet (20-pixel tiles, 12 of
  // them); 2 63 x 64 (15-pixel tiles, a column of pixels to spare); 3 64 x 48
  // (12 tiles); 4 16 x 24 (4-pixel tiles, 24 of them).
  int sheet = 0;
  int left = 1, top = 2, right = 15, bottom = 20;
  // Added to the field's size in pixels; negative cuts the field off.
  int canvasExtraWidth = 0, canvasExtraHeight = 0;
  std::uint64_t seed = 1;

  std::string Text() const {
    auto n = [](long v) { return std::to_string(v); };
    return "sheet " + n(sheet) + ", bounds " + n(left) + "," + n(top) + "," +
           n(right) + "," + n(bottom) + ", canvas extra " +
           n(canvasExtraWidth) + "x" + n(canvasExtraHeight) + ", seed " +
           n(long(seed));
  }
};

// A stream of bytes that gives 0 once it is used up.
class TBytes {
 public:
  TBytes(const std::uint8_t* Data, std::size_t Size) : p_(Data), n_(Size) {}
  bool Empty() const { return i_ >= n_; }
  std::uint8_t Next() { return i_ < n_ ? p_[i_++] : 0; }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t i_ = 0;
};

// The tile sheet of a setup.
inline std::unique_ptr<TBitmap> MakeSheet(int kind) {
  auto sheet = std::make_unique<TBitmap>();
  if (kind == 0) {
    sheet->LoadFromResourceID(101);
    return sheet;
  }
  static constexpr int sizes[][2] = {
      {64, 64}, {80, 64}, {63, 64}, {64, 48}, {16, 24}};
  const int w = sizes[kind][0], h = sizes[kind][1], cs = w / 4;
  sheet->SetSize(w, h);
  // Every tile its own pattern, in colours that are none of background,
  // text, grid or the transparent key.
  TCanvas* c = sheet->Canvas();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int t = y / cs * 4 + x / cs;
      c->SetPixels(x, y,
                   RGBColor(20 + t * 13 % 200, 20 + (x * 7 + y * 3) % 200,
                            20 + (t * 29 + x + y) % 200));
    }
  return sheet;
}

// The setup the first eight bytes describe (for the fuzz target).
inline TSetup SetupFrom(TBytes& b) {
  TSetup s;
  const int sheet = b.Next() % 8;
  s.sheet = sheet < 4 ? 0 : sheet - 3;
  const std::uint8_t shape = b.Next();
  const std::uint8_t l = b.Next(), t = b.Next(), w = b.Next(), h = b.Next();
  if (shape >= 192) {
    // The bounds a caller may give: the spawn box inside the play area,
    // which needs at least 3 columns and 3 rows.
    s.left = 1 + l % 3;
    s.top = 1 + t % 3;
    s.right = s.left + 3 + w % 22;
    s.bottom = s.top + 3 + h % 26;
  }
  const std::uint8_t canvas = b.Next();
  const int extra = canvas / 4;
  if (canvas % 4 == 2) s.canvasExtraWidth = s.canvasExtraHeight = extra;
  if (canvas % 4 == 3) s.canvasExtraWidth = s.canvasExtraHeight = -extra * 2;
  s.seed = b.Next();
  return s;
}

// Plays one setup. Operations come from the bytes, each decided by one byte
// and perhaps an argument:
//   0-95 a tick (when the clock runs; none comes otherwise), 96-159 a game
//   key (Space, Left, Up, Right, Down), 160-167 Enter, 168-171 any key
//   code, 172-179 setgrid, 180-187 setrunning, 188-195 setinterval, 196-215
//   turn, shift and drop the piece by keys at random, 216-239 the same to
//   the place a simple player would choose, 240-247 a run of ticks, 248-251
//   drop the piece, 252 restart, 253-254 build a heap as a test fixture
//   would (rows with gaps, the rows the piece would complete), 255 a new
//   board now and then.
class TPlayer {
 public:
  explicit TPlayer(const TSetup& Setup) : s_(Setup), seed_(Setup.seed) {
    sheet_ = MakeSheet(s_.sheet);
  }

  TCoverage coverage;

  // Plays until the bytes are used up or MaxOps operations were checked;
  // returns "" or the first fault, with the setup and the last operations.
  std::string Play(TBytes& bytes, long MaxOps) {
    std::string fault = NewBoard();
    while (fault.empty() && !bytes.Empty() && Ops() < MaxOps)
      fault = Step(bytes);
    Done();
    if (fault.empty()) return "";
    std::string log;
    for (const std::string& op : log_) log += "  " + op + "\n";
    return fault + "\n" + s_.Text() + "; after " + std::to_string(Ops()) +
           " operations, the last of them:\n" + log;
  }

 private:
  long Ops() const {
    return coverage.ops + (checker_ ? checker_->coverage.ops : 0);
  }

  void Done() {
    if (checker_) coverage.Add(checker_->coverage);
    checker_.reset();
  }

  void Log(std::string op) {
    log_.push_back(std::move(op));
    if (log_.size() > 24) log_.pop_front();
  }

  // What the window's Start does: a new board, its draws seeded, on a
  // canvas of the field's size, painted and with the clock started.
  std::string NewBoard() {
    Done();
    board_.reset();
    board_ = std::make_unique<TDispGroup>(sheet_.get(), s_.left, s_.top,
                                          s_.right, s_.bottom);
    TDispGroup& g = *board_;
    g.rng.SetSeed(seed_++);
    g.newdiamond();  // the first piece from the seeded draws
    image_ = std::make_unique<TBitmap>();
    image_->SetSize((g.right + 1) * g.cellsize + s_.canvasExtraWidth,
                    (g.bottom + 1) * g.cellsize + s_.canvasExtraHeight);
    g.canvas = image_->Canvas();
    checker_ = std::make_unique<TPlayChecker>(g);
    Log("new board");
    std::string fault = checker_->Paint();
    if (fault.empty())
      fault =
          Run("setrunning(true)", [&] { return checker_->SetRunning(true); });
    return fault;
  }

  template <typename F>
  std::string Run(const std::string& name, F op) {
    Log(name);
    return op();
  }

  std::string Tick() {
    if (!board_->getrunning() || board_->getinterval() == 0) return "";
    return Run("tick", [&] { return checker_->Tick(); });
  }

  std::string Key(std::uint16_t key) {
    return Run("key " + std::to_string(key),
               [&] { return checker_->Key(key); });
  }

  // Down until the piece lands (or the game is lost).
  std::string Drop() {
    std::string fault;
    for (int i = 0; fault.empty() && board_->diamond->active > 0 &&
                    i <= board_->bottom - board_->top + 2;
         ++i)
      fault = Key(40);
    return fault;
  }

  std::string Step(TBytes& bytes) {
    static constexpr std::uint16_t kGameKeys[] = {32, 37, 38, 39, 40};
    const std::uint8_t op = bytes.Next();
    if (op < 96) return Tick();
    if (op < 160) return Key(kGameKeys[op % 5]);
    if (op < 168) return Key(13);
    if (op < 172) {
      const std::uint16_t key = std::uint16_t(bytes.Next() << 8 | bytes.Next());
      return Key(key);
    }
    if (op < 180) {
      const bool on = bytes.Next() & 1;
      return Run(std::string("setgrid(") + (on ? "true)" : "false)"),
                 [&] { return checker_->SetGrid(on); });
    }
    if (op < 188) {
      const bool on = bytes.Next() & 1;
      return Run(std::string("setrunning(") + (on ? "true)" : "false)"),
                 [&] { return checker_->SetRunning(on); });
    }
    if (op < 196) {
      static constexpr std::uint32_t kPeriods[] = {0,   1,   100,  400,
                                                   500, 600, 1000, 2000};
      const std::uint8_t a = bytes.Next();
      std::uint32_t ms = kPeriods[a % 8];
      if (a >= 248) ms = 0xFFFFFFFFu - (a - 248);
      return Run("setinterval(" + std::to_string(ms) + ")",
                 [&] { return checker_->SetInterval(ms); });
    }
    if (op < 216) {
      const std::uint8_t a = bytes.Next();
      return Move(a >> 4 & 3, (a & 15) - 7);
    }
    if (op < 240) {
      int turns = 0, shift = 0;
      Choose(turns, shift);
      return Move(turns, shift);
    }
    if (op < 248) {
      const int n = 1 + bytes.Next() % 24;
      std::string fault;
      for (int i = 0; fault.empty() && i < n; ++i) fault = Tick();
      return fault;
    }
    if (op < 252) return Drop();
    if (op < 253) return Run("restart", [&] { return checker_->Restart(); });
    if (op < 255) return Stage(bytes.Next());
    if (bytes.Next() >= 240) return NewBoard();
    return "";
  }

  // Turns the piece, shifts it and drops it, all by keys.
  std::string Move(int turns, int shift) {
    std::string fault;
    for (int i = 0; fault.empty() && i < turns; ++i) fault = Key(38);
    for (int i = 0; fault.empty() && i < std::abs(shift); ++i)
      fault = Key(shift < 0 ? 37 : 39);
    return fault.empty() ? Drop() : fault;
  }

  // Where a simple player would put the piece: most rows completed, then
  // fewest holes, then lowest. Gives the turns and the shift to get there.
  void Choose(int& turns, int& shift) const {
    const TDispGroup& g = *board_;
    const TDiamonds& d = *g.diamond;
    turns = shift = 0;
    if (d.active == 0) return;
    const auto& b = g.board;
    auto fits = [&](const TMatrix& m, int x, int y) {
      for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 2; ++c)
          if (m[r][c] == 1) {
            const int col = x + c, row = y + r;
            if (col < g.left || col >= g.right || row < g.top ||
                row >= g.bottom || b[row][col] != 0)
              return false;
          }
      return true;
    };
    long best = -1000000;
    TMatrix m = d.cells;
    for (int t = 0; t < (d.kind == 7 ? 1 : 4); ++t, m = d.rotate(m)) {
      for (int x = g.left - 1; x <= g.right; ++x) {
        int y = d.y;
        if (!fits(m, x, y)) continue;
        while (fits(m, x, y + 1)) ++y;
        long rows = 0, holes = 0;
        for (int r = 0; r <= 2; ++r) {
          const int row = y + r;
          if (row >= g.bottom) continue;
          bool full = true;
          for (int col = g.left; col < g.right; ++col) {
            const int c = col - x;
            const bool piece = c >= 0 && c <= 2 && m[r][c] == 1;
            full = full && (piece || b[row][col] != 0);
          }
          rows += full;
        }
        for (int c = 0; c <= 2; ++c) {
          int low = -1;
          for (int r = 0; r <= 2; ++r)
            if (m[r][c] == 1) low = r;
          for (int row = y + low + 1; low >= 0 && row < g.bottom; ++row) {
            if (b[row][x + c] != 0) break;
            ++holes;
          }
        }
        const long score = rows * 1000 - holes * 40 + y;
        if (score > best) {
          best = score;
          turns = t;
          shift = x - d.x;
        }
      }
    }
  }

  // Writes a heap into the array the way a test fixture does, then has
  // the window paint the board afresh. Rows keep at least one gap unless
  // the falling piece fills it, so no row is full before a landing; with
  // the piece at the top this readies the removal of the top row. Under a
  // landed or lost piece the heap may give way, as after a loss it cannot
  // in play.
  std::string Stage(std::uint8_t a) {
    TDispGroup& g = *board_;
    const TDiamonds& d = *g.diamond;
    const bool falling = d.active > 0;
    std::uint32_t bits = 0x9E3779B9u * (a + 1u);
    auto random = [&](int n) {
      bits ^= bits << 13;
      bits ^= bits >> 17;
      bits ^= bits << 5;
      return int(bits % std::uint32_t(n));
    };
    const int width = g.right - g.left;
    const int well = g.left + random(width);
    const int fromRow = a & 1 ? g.top : g.bottom - 1 - random(g.bottom - g.top);
    for (int row = g.top; row < g.bottom; ++row) {
      const int r = row - d.y;
      bool pieceRow = false;
      for (int c = 0; c <= 2; ++c)
        pieceRow =
            pieceRow || (falling && r >= 0 && r <= 2 && d.cells[r][c] == 1);
      const int gap = a & 2 ? well : g.left + random(width);
      for (int col = g.left; col < g.right; ++col) {
        const int c = col - d.x;
        const bool piece = falling && r >= 0 && r <= 2 && c >= 0 && c <= 2 &&
                           d.cells[r][c] == 1;
        bool filled = row >= fromRow && !piece;
        if (!pieceRow && col == gap) filled = false;
        if (!pieceRow && row >= fromRow && (a & 4) && random(4) == 0)
          filled = false;
        g.board[row][col] = filled ? 1 : 0;
      }
      // A row the piece does not reach keeps its gap even under the piece.
      if (!pieceRow && row >= fromRow) {
        bool any = false;
        for (int col = g.left; col < g.right; ++col)
          any = any || !g.board[row][col];
        if (!any) g.board[row][gap] = 0;
      }
    }
    return Run("stage " + std::to_string(a), [&] { return checker_->Paint(); });
  }

  TSetup s_;
  std::uint64_t seed_;
  std::unique_ptr<TBitmap> sheet_;
  std::unique_ptr<TBitmap> image_;
  std::unique_ptr<TDispGroup> board_;
  std::unique_ptr<TPlayChecker> checker_;
  std::deque<std::string> log_;
};

}  // namespace play
