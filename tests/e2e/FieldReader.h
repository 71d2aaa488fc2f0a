// Reads the game's field from a screenshot, cell by cell, against the tile
// sheet the program draws from. Needs Qt Gui only (no window system): the
// X11, Wayland and Windows tests use it on their screenshots, and
// zelvora_field on the browser's.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class FieldReader {
 public:
  static constexpr int kCell = 16;
  static constexpr int kColumns = 16;  // 0 ... 15, walls at 0 and 15
  static constexpr int kRows = 21;     // 0 score, 1 ceiling, 20 floor
  static constexpr int kFirstPieceTile = 4;
  static constexpr int kLastPieceTile = 14;

  // What a cell shows when it is no tile (see Cell).
  static constexpr int kEmpty = -1;  // plain white
  static constexpr int kGrid = -2;   // white with the grid's lines
  static constexpr int kOther = -3;  // anything else

  // Loads the tile sheet from the source tree, or from Sheet.
  FieldReader();
  explicit FieldReader(const QString& Sheet);
  bool Loaded() const { return !sheet_.isNull(); }
  int Tiles() const;  // tiles in the sheet

  // Finds the image's top-left corner in Shot, inside Area: where the
  // ceiling's first tile lies one cell below it.
  std::optional<QPoint> FindOrigin(const QImage& Shot, const QRect& Area) const;

  // Whether cell (Col, Row) at Origin shows Tile exactly; transparent
  // drawing shows the background (white or the grid colour) where the tile
  // has the key colour.
  bool Shows(const QImage& Shot, QPoint Origin, int Col, int Row, int Tile,
             bool Transparent) const;
  // The tile (4 ... 14) of a falling piece shown in the cell, or -1.
  int PieceTile(const QImage& Shot, QPoint Origin, int Col, int Row) const;
  // The cells of the play area that show a falling piece's tile.
  std::vector<QPoint> Piece(const QImage& Shot, QPoint Origin) const;
  // Whether the cell is empty background: white, with the grid's lines
  // along its top and left edges when Grid.
  bool Empty(const QImage& Shot, QPoint Origin, int Col, int Row,
             bool Grid) const;
  // What the cell shows: a tile of the sheet drawn whole, or a piece's
  // tile drawn over the background (its number), else kEmpty, kGrid or
  // kOther.
  int Cell(const QImage& Shot, QPoint Origin, int Col, int Row) const;

  // Whether Shot shows the field at Origin as it is just after Start:
  // walls, ceiling and floor exactly tile 0; one piece of three or four
  // cells, all in one piece tile, within the spawn box's columns (7 ... 9)
  // and three rows, in the upper half of the play area; every other play
  // cell plain white (no grid). When not, the first fault found in *Why.
  bool FreshField(const QImage& Shot, QPoint Origin, std::string* Why) const;

  // Of a piece's cells (as Piece gives them): the lowest row, -1 for none;
  // the leftmost column, kColumns for none.
  static int Lowest(const std::vector<QPoint>& Cells);
  static int Leftmost(const std::vector<QPoint>& Cells);

 private:
  QImage sheet_;
};
