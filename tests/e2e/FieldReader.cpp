/*
 * Compares a screenshot with the tile sheet pixel by pixel and without tolerance, so one differing
 * pixel is enough for a cell not to match. FindOrigin() yields the point that the cell tests take
 * as Origin; Shows() and Empty() judge a single cell, and the piece, cell and whole-field readings
 * are built on those two. The sheet, loaded by the constructor, is the only state.
 */
#include "FieldReader.h"

#include <algorithm>

#ifndef ZELVORA_TILES
#error "ZELVORA_TILES must name the tile sheet"
#endif

namespace {
constexpr QRgb kKey = 0xFFFF00FF;         // transparent in the sheet
constexpr QRgb kWhite = 0xFFFFFFFF;       // the canvas's background
constexpr QRgb kGridColour = 0xFFF0F0FF;  // $00FFF0F0: R F0, G F0, B FF

std::string At(int Col, int Row) {
  return std::to_string(Col) + "," + std::to_string(Row);
}
}  // namespace

FieldReader::FieldReader() : FieldReader(QStringLiteral(ZELVORA_TILES)) {}

// A fixed 32-bit format lets Shows() read scan lines as QRgb. A sheet that cannot be read stays a
// null image, which Loaded() reports.
FieldReader::FieldReader(const QString& Sheet)
    : sheet_(QImage(Sheet).convertToFormat(QImage::Format_RGB32)) {}

int FieldReader::Tiles() const {
  return (sheet_.width() / kCell) * (sheet_.height() / kCell);
}

std::optional<QPoint> FieldReader::FindOrigin(const QImage& Shot,
                                              const QRect& Area) const {
  // Any two neighbouring ceiling tiles would match, so the scan runs from the left and the first
  // hit in a row is the ceiling's left end, provided Area includes it.
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (Shows(Shot, QPoint(x, y), 0, 1, 0, false) &&
          Shows(Shot, QPoint(x, y), 1, 1, 0, false))
        return QPoint(x, y);
  return std::nullopt;
}

bool FieldReader::Shows(const QImage& Shot, QPoint Origin, int Col, int Row,
                        int Tile, bool Transparent) const {
  // The sheet is read as four tiles to a row: tile 6 is in column 2 of row 1, at pixel 32,16.
  const int sx = Tile % 4 * kCell, sy = Tile / 4 * kCell;
  const int dx = Origin.x() + Col * kCell, dy = Origin.y() + Row * kCell;
  // A cell that lies partly outside the picture counts as not shown, which also keeps the pixel
  // reads below within bounds.
  if (!Shot.rect().contains(QRect(dx, dy, kCell, kCell))) return false;
  if (!sheet_.rect().contains(QRect(sx, sy, kCell, kCell))) return false;
  for (int y = 0; y < kCell; ++y) {
    const QRgb* src =
        reinterpret_cast<const QRgb*>(sheet_.constScanLine(sy + y));
    for (int x = 0; x < kCell; ++x) {
      // The top byte carries no colour in this format, so it is forced to the same value on both
      // sides.
      const QRgb want = src[sx + x] | 0xFF000000;
      const QRgb have = Shot.pixel(dx + x, dy + y) | 0xFF000000;
      if (Transparent && want == kKey) {
        if (have != kWhite && have != kGridColour) return false;
      } else if (have != want) {
        return false;
      }
    }
  }
  return true;
}

int FieldReader::PieceTile(const QImage& Shot, QPoint Origin, int Col,
                           int Row) const {
  // The lowest matching number wins.
  for (int t = kFirstPieceTile; t <= kLastPieceTile; ++t)
    if (Shows(Shot, Origin, Col, Row, t, true)) return t;
  return -1;
}

std::vector<QPoint> FieldReader::Piece(const QImage& Shot,
                                       QPoint Origin) const {
  std::vector<QPoint> cells;
  // Only the play area inside walls, ceiling and floor is searched, row by row, so the first cell
  // found is in the piece's top row.
  for (int r = 2; r <= 19; ++r)
    for (int c = 1; c <= 14; ++c)
      if (PieceTile(Shot, Origin, c, r) >= 0) cells.emplace_back(c, r);
  return cells;
}

bool FieldReader::Empty(const QImage& Shot, QPoint Origin, int Col, int Row,
                        bool Grid) const {
  const int dx = Origin.x() + Col * kCell, dy = Origin.y() + Row * kCell;
  if (!Shot.rect().contains(QRect(dx, dy, kCell, kCell))) return false;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const QRgb have = Shot.pixel(dx + x, dy + y) | 0xFF000000;
      // The lines belong to a cell's own first row and column; its right and bottom edges are
      // drawn by its neighbours.
      const bool line = x == 0 || y == 0;
      const QRgb want = Grid && line ? kGridColour : kWhite;
      if (have != want) return false;
    }
  return true;
}

int FieldReader::Cell(const QImage& Shot, QPoint Origin, int Col,
                      int Row) const {
  // Goes from the strictest reading to the loosest: plain background, then a whole tile with the
  // key colour taken literally, and last a piece tile whose key pixels may show background.
  if (Empty(Shot, Origin, Col, Row, false)) return kEmpty;
  if (Empty(Shot, Origin, Col, Row, true)) return kGrid;
  for (int t = 0; t < Tiles(); ++t)
    if (Shows(Shot, Origin, Col, Row, t, false)) return t;
  const int piece = PieceTile(Shot, Origin, Col, Row);
  return piece >= 0 ? piece : kOther;
}

bool FieldReader::FreshField(const QImage& Shot, QPoint Origin,
                             std::string* Why) const {
  auto fail = [&](std::string Reason) {
    if (Why) *Why = std::move(Reason);
    return false;
  };
  for (int r = 1; r <= 20; ++r)
    for (int c = 0; c <= 15; ++c)
      if ((r == 1 || r == 20 || c == 0 || c == 15) &&
          !Shows(Shot, Origin, c, r, 0, false))
        return fail("wall cell " + At(c, r) + " is not tile 0");
  const std::vector<QPoint> piece = Piece(Shot, Origin);
  // This has to come before piece[0] is used below, as the list may be empty.
  if (piece.size() < 3 || piece.size() > 4)
    return fail(std::to_string(piece.size()) +
                " cells show a piece's tile, not 3 or 4");
  const int tile = PieceTile(Shot, Origin, piece[0].x(), piece[0].y());
  // Both start beyond the opposite end, so the first cell replaces them.
  int top = kRows, bottom = 0;
  for (QPoint p : piece) {
    if (PieceTile(Shot, Origin, p.x(), p.y()) != tile)
      return fail("the piece's cells show different tiles");
    if (p.x() < 7 || p.x() > 9)
      return fail("piece cell " + At(p.x(), p.y()) +
                  " outside the spawn box's columns 7...9");
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  // Rows 3 to 5 differ by 2 and make three rows, the most allowed.
  if (bottom - top > 2) return fail("the piece is more than three rows tall");
  if (top > 10) return fail("the piece is not in the upper half");
  for (int r = 2; r <= 19; ++r)
    for (int c = 1; c <= 14; ++c)
      if (std::find(piece.begin(), piece.end(), QPoint(c, r)) == piece.end() &&
          !Empty(Shot, Origin, c, r, false))
        return fail("play cell " + At(c, r) + " is not plain white");
  return true;
}

int FieldReader::Lowest(const std::vector<QPoint>& Cells) {
  int row = -1;
  for (QPoint p : Cells) row = std::max(row, p.y());
  return row;
}

int FieldReader::Leftmost(const std::vector<QPoint>& Cells) {
  int col = kColumns;
  for (QPoint p : Cells) col = std::min(col, p.x());
  return col;
}
