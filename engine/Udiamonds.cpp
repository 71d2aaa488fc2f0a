/*
 * Runs the falling-block game on one integer grid and paints each change straight onto the canvas.
 * The timer calls tick, which lifts the piece off the picture, moves it down, paints it again,
 * removes full rows and, once the piece has landed, brings in the next. keydown follows the same
 * order of erase, change and draw. Moves and turns are tested against board first, and a blocked
 * step down writes the piece into it. checklost stops the clock when a new piece has no room;
 * restart empties the field and starts it again.
 */
#include "engine/Udiamonds.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/Keys.h"

// Colour key of transparent drawing: sheet pixels of this colour are skipped.
constexpr TColor kTransparentKey = 0x00FF00FF;
constexpr TColor kGridColor = 0x00FFF0F0;

// ---------------------------------------------------------------- TDiamonds

TDiamonds::TDiamonds(std::int32_t tile, std::int32_t x, std::int32_t y,
                     std::int32_t kind)
    : kind(kind), x(x), y(y), tile(tile) {
  loadshape();
  active = 1;
}

void TDiamonds::loadshape() {
  if (kind >= 1 && kind <= 7) cells = shapes[kind];
}

// Cell (r, c) goes to (c, 2 - r), so the top row becomes the right column and the centre stays
// put. The T's stem at (0, 1) moves to (1, 2) and points right.
TMatrix TDiamonds::rotate(TMatrix m) const {
  TMatrix n{};
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c) n[c][2 - r] = m[r][c];
  return n;
}

// ---------------------------------------------------------------- TDispGroup

namespace {

// The geometry sheetchanged derives from a sheet, checked before a board
// takes the sheet: at least one pixel per tile and room for the tiles a
// piece is drawn with (4 ... tilecount - 2).
void checksheet(const TBitmap* bitmap) {
  if (!bitmap) throw EInvalidGraphic("no tile sheet given");
  // Only whole tiles count: a sheet of 96 x 60 has 24-pixel tiles, 60 / 24 = 2 rows and so 8
  // tiles.
  const int cs = bitmap->Width() / 4;
  const int count = cs > 0 ? bitmap->Height() / cs * 4 : 0;
  if (cs == 0 || count < 6)
    throw EInvalidGraphic("tile sheet of " + std::to_string(bitmap->Width()) +
                          " x " + std::to_string(bitmap->Height()) +
                          " pixels is too small: it needs at least 6 tiles, "
                          "four to a row, each at least 1 pixel wide");
}

}  // namespace

TDispGroup::TDispGroup(const TBitmap* Bitmap, std::int32_t left,
                       std::int32_t top, std::int32_t right,
                       std::int32_t bottom)
    : sheet(nullptr),
      canvas(nullptr),
      timer(nullptr),
      score(0),
      diamond(nullptr),
      left(0),
      top(0),
      right(0),
      bottom(0),
      cellsize(0),
      tilecount(0),
      showgrid(false) {
  checksheet(Bitmap);
  rng.Randomize();
  // Held here until the last step that can throw has run; from then on the
  // destructor releases them.
  std::unique_ptr<TPicture> newsheet(new TPicture);
  sheet = newsheet.get();
  // Hooked up before SetBitmap, so that taking the bitmap runs sheetchanged; newdiamond below
  // needs the tilecount it sets.
  sheet->OnChange = [this](TObject* s) { sheetchanged(s); };
  sheet->SetBitmap(Bitmap);
  std::unique_ptr<TTimer> newtimer(new TTimer);
  timer = newtimer.get();
  timer->SetEnabled(false);
  timer->SetInterval(500);
  timer->OnTimer = [this](TObject* s) { tick(s); };
  this->left = left;
  this->top = top;
  this->right = right;
  this->bottom = bottom;
  // The floor is row bottom and the right wall column right, hence the + 1. The ceiling and left
  // wall stand at top - 1 and left - 1, so top and left must be at least 1.
  board.assign(std::size_t(bottom) + 1,
               std::vector<std::int32_t>(std::size_t(right) + 1, 0));
  resetboard();
  // Comes after resetboard because checklost reads the board. canvas is still null, which works
  // because checklost touches it only when the piece has no room.
  newdiamond();
  newsheet.release();
  newtimer.release();
}

TDispGroup::~TDispGroup() {
  timer->SetEnabled(false);
  delete timer;
  board.clear();
  board.shrink_to_fit();
  delete sheet;
  delete diamond;
}

void TDispGroup::sheetchanged(TObject*) {
  cellsize = sheet->Bitmap()->Width() / 4;
  // A sheet too narrow for one pixel per tile holds no tiles at all.
  tilecount = cellsize > 0 ? sheet->Bitmap()->Height() / cellsize * 4 : 0;
}

void TDispGroup::resetboard() {
  for (int r = top - 1; r <= bottom; ++r)
    for (int c = left - 1; c <= right; ++c)
      board[r][c] =
          (c == left - 1 || r == top - 1 || c == right || r == bottom) ? 1 : 0;
}

void TDispGroup::drawtile(std::int32_t tile, std::int32_t col, std::int32_t row,
                          bool transparent) {
  const int cs = cellsize;
  // Tile 6 with 24-pixel tiles is column 6 % 4 = 2, row 6 / 4 = 1, so its source starts at (48,
  // 24).
  const TRect src = Rect(tile % 4 * cs, tile / 4 * cs, tile % 4 * cs + cs,
                         tile / 4 * cs + cs);
  const TRect dst = Rect(col * cs, row * cs, col * cs + cs, row * cs + cs);
  const TCanvas* from = sheet->Bitmap()->Canvas();
  if (!transparent) {
    canvas->CopyRect(dst, from, src);
    return;
  }
  for (int x = src.Left; x < src.Right; ++x)
    for (int y = src.Top; y < src.Bottom; ++y) {
      const TColor color = from->Pixels(x, y);
      if (color != kTransparentKey)
        canvas->SetPixels(dst.Left + x - src.Left, dst.Top + y - src.Top,
                          color);
    }
}

void TDispGroup::erasecell(std::int32_t col, std::int32_t row) {
  canvas->FillRect(Rect(col * cellsize, row * cellsize,
                        col * cellsize + cellsize, row * cellsize + cellsize));
}

void TDispGroup::drawwalls() {
  for (int r = top - 1; r <= bottom; ++r)
    for (int c = left - 1; c <= right; ++c)
      if (c == left - 1 || r == top - 1 || c == right || r == bottom)
        drawtile(0, c, r, false);
}

// Empty cells are not painted, so whoever empties a cell must also erase it.
void TDispGroup::drawboard(std::int32_t tile) {
  for (int r = top; r <= bottom - 1; ++r)
    for (int c = left; c <= right - 1; ++c)
      if (board[r][c] == 1) drawtile(tile, c, r, false);
  char text[32];
  std::snprintf(text, sizeof text, "得分:%d", int(score));
  canvas->TextOut(left, 0, text);
}

void TDispGroup::drawdiamond() {
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j)
      if (diamond->cells[i][j] == 1)
        drawtile(diamond->tile, diamond->x + j, diamond->y + i, true);
}

void TDispGroup::erasediamond() {
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j)
      if (diamond->cells[i][j] == 1) erasecell(diamond->x + j, diamond->y + i);
}

void TDispGroup::drawrow(std::int32_t tile, std::int32_t row) {
  for (int c = left; c <= right - 1; ++c) drawtile(tile, c, row, false);
}

void TDispGroup::eraserow(std::int32_t row) {
  for (int c = left; c <= right - 1; ++c) erasecell(c, row);
}

void TDispGroup::drawgrid() {
  const int cs = cellsize;
  canvas->Pen.Color = kGridColor;
  for (int c = left; c <= right; ++c) {
    canvas->MoveTo(c * cs, top * cs);
    canvas->LineTo(c * cs, bottom * cs);
  }
  for (int r = top; r <= bottom; ++r) {
    canvas->MoveTo(left * cs, r * cs);
    canvas->LineTo(right * cs, r * cs);
  }
  canvas->Pen.Color = clBlack;
}

void TDispGroup::setgrid(bool value) {
  if (showgrid && value) return;
  showgrid = value;
  // Switching off fills the whole field, which wipes the piece and the settled cells too; the two
  // calls below bring them back.
  if (value)
    drawgrid();
  else
    canvas->FillRect(Rect(left * cellsize, top * cellsize, right * cellsize,
                          bottom * cellsize));
  drawdiamond();
  drawboard(1);
}

std::uint32_t TDispGroup::getinterval() const { return timer->Interval(); }

void TDispGroup::setinterval(std::uint32_t value) {
  if (value != timer->Interval()) timer->SetInterval(value);
}

bool TDispGroup::getrunning() const { return timer->Enabled(); }

void TDispGroup::setrunning(bool value) {
  if (timer->Enabled() && value) return;
  timer->SetEnabled(value);
}

// ---------------------------------------------------------------- play

void TDispGroup::newdiamond() {
  const std::int32_t x = (right + left) / 2 - 1;
  const std::int32_t y = top;
  const std::int32_t kind = rng.Random(7) + 1;
  // Gives 4 ... tilecount - 2, so 4 ... 6 for 8 tiles. Tiles 0, 1 and 2 are kept for walls,
  // settled cells and rows being removed.
  const std::int32_t tile = rng.Random(tilecount - 5) + 4;
  // The old piece goes only once the new one exists, so a failed allocation leaves diamond valid.
  TDiamonds* replaced = diamond;
  diamond = new TDiamonds(tile, x, y, kind);
  delete replaced;
  checklost();
}

void TDispGroup::checklost() {
  TDiamonds& d = *diamond;
  bool conflict = false;
  // Two filled cells add up to 2, a clash; an empty box cell over a wall gives 1 and is allowed.
  // The moves and turn use the same sum.
  for (int r = 2; r >= 0 && !conflict; --r)
    for (int c = 0; c <= 2 && !conflict; ++c)
      conflict = d.cells[r][c] + board[d.y + r][d.x + c] > 1;
  if (!conflict) return;

  d.active = 0;
  d.tile = 1;
  timer->SetEnabled(false);
  // The score is written with the same font, so its size is put back afterwards.
  const int size = canvas->Font.Size;
  canvas->Font.Size = 20;
  const int w = canvas->TextWidth("失败") / 2;
  canvas->TextOut(right / 2 * cellsize - w, bottom / 2 * cellsize, "失败!");
  canvas->Font.Size = size;
}

void TDispGroup::movedown() {
  TDiamonds& d = *diamond;
  bool conflict = false;
  // A box whose bottom row is empty can reach into the floor row. The row below that lies outside
  // board and is skipped.
  for (int r = 2; r >= 0 && !conflict; --r)
    for (int c = 0; c <= 2 && !conflict; ++c)
      if (d.y + r + 1 <= bottom)
        conflict = d.cells[r][c] + board[d.y + r + 1][d.x + c] > 1;
  // A landed piece that is still current is blocked again and settles again with the same result.
  if (conflict) {
    d.active = 0;
    d.tile = 1;
    fixdiamond();
  } else if (d.active > 0) {
    d.y = d.y + 1;
  }
}

void TDispGroup::moveleft() {
  TDiamonds& d = *diamond;
  bool conflict = false;
  // An empty left column of the box may stand in the wall. With left at 1 that is x = 0, and
  // column -1 must not be read; moveright guards the other side.
  for (int c = 0; c <= 2 && !conflict; ++c)
    for (int r = 0; r <= 2 && !conflict; ++r)
      if (d.x + c - 1 >= 0)
        conflict = d.cells[r][c] + board[d.y + r][d.x + c - 1] > 1;
  if (!conflict && d.active > 0) d.x = d.x - 1;
}

void TDispGroup::moveright() {
  TDiamonds& d = *diamond;
  bool conflict = false;
  for (int c = 2; c >= 0 && !conflict; --c)
    for (int r = 0; r <= 2 && !conflict; ++r)
      if (d.x + c + 1 <= right)
        conflict = d.cells[r][c] + board[d.y + r][d.x + c + 1] > 1;
  if (!conflict && d.active > 0) d.x = d.x + 1;
}

void TDispGroup::turn() {
  TDiamonds& d = *diamond;
  const TMatrix t = d.rotate(d.cells);
  bool conflict = false;
  // Every shape fills its centre cell and a turn keeps it there, so the box reaches at most one
  // cell outside the field and these indexes stay within board.
  for (int r = 0; r <= 2 && !conflict; ++r)
    for (int c = 0; c <= 2 && !conflict; ++c)
      conflict = t[r][c] + board[d.y + r][d.x + c] > 1;
  // The square fills columns 0 and 1 of its box; turned, it would jump to columns 1 and 2.
  if (!conflict && d.kind != 7) d.cells = t;
}

void TDispGroup::fixdiamond() {
  const TDiamonds& d = *diamond;
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 2; ++c)
      if (d.cells[r][c] == 1) {
        board[d.y + r][d.x + c] = 1;
        drawboard(1);
      }
}

void TDispGroup::clearlines() {
  int count = 0;
  const std::int32_t y = diamond->y;
  // Downwards, because removing row i shifts only the rows above it, so the next i still names the
  // right row. The floor is skipped since its filled cells would pass as a full row.
  for (int i = y; i <= y + 2; ++i) {
    if (i >= bottom) continue;
    bool full = true;
    for (int c = left; c <= right - 1; ++c)
      if (board[i][c] == 0) full = false;
    if (!full) continue;
    drawrow(2, i);
    count = count + 1;
    // The mark does not outlive this pass: the shift overwrites it, or the emptying of the top row
    // does.
    for (int c = left; c <= right - 1; ++c) board[i][c] = 2;
    for (int l = i; l >= top + 1; --l)
      for (int c = left; c <= right - 1; ++c) {
        erasecell(c, l);
        board[l][c] = board[l - 1][c];
      }
    // The top row has nothing above it to take over: it is emptied, so its
    // cells are not left standing twice and a full top row goes as well.
    for (int c = left; c <= right - 1; ++c) {
      erasecell(c, top);
      board[top][c] = 0;
    }
  }
  score = score + 15 * count;
}

void TDispGroup::tick(TObject*) {
  // Must come before movedown, while x and y still give the painted place. Erasing also wipes grid
  // lines, so the grid is redrawn, and before the piece so that the piece covers it.
  erasediamond();
  movedown();
  if (showgrid) drawgrid();
  drawdiamond();
  clearlines();
  // clearlines only erases the cells it shifts; this paints them at their new rows.
  drawboard(1);
  if (diamond->active != 0) return;
  newdiamond();
  if (diamond->active > 0) drawdiamond();
}

void TDispGroup::keydown(std::uint16_t key) {
  switch (key) {
    case VK_RETURN:
      timer->SetEnabled(!timer->Enabled());
      return;
    case VK_SPACE:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      break;
    default:
      return;
  }
  // A piece landed by the Down key has active 0 and ignores further keys until the next tick
  // clears its rows and replaces it.
  if (diamond->active <= 0) return;
  erasediamond();
  switch (key) {
    case VK_SPACE:
    case VK_UP:
      turn();
      break;
    case VK_LEFT:
      moveleft();
      break;
    case VK_RIGHT:
      moveright();
      break;
    case VK_DOWN:
      movedown();
      break;
  }
  drawdiamond();
}

void TDispGroup::restart() {
  for (int r = top; r <= bottom - 1; ++r) eraserow(r);
  // Must precede newdiamond, so that checklost finds an empty field. The new piece is first
  // painted by the next tick, after its first step down.
  resetboard();
  newdiamond();
  setrunning(true);
}
