// zelvora_field SCREENSHOT.png [LEFT TOP WIDTH HEIGHT]
//
// Reads the game's field from a screenshot against the tile sheet and
// prints what it finds as one JSON object on standard output:
//   {"origin": [x, y] or null,
//    "cells": [[...16 entries...] x 21 rows],   each a tile number, "empty",
//                                               "grid" or "other"
//    "piece": [[col, row], ...],                cells showing a piece's tile
//    "fresh": true|false, "why": "..."}         FieldReader::FreshField
// The origin is searched inside the rectangle given, or the whole picture.
// Exit code 0 when it printed (whether a field was found or not), 2 when
// the picture could not be read or the arguments are wrong.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "FieldReader.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(
        stderr,
        "usage: zelvora_field SCREENSHOT.png [LEFT TOP WIDTH HEIGHT]\n");
    return 2;
  }
  const QImage shot = QImage(QString::fromLocal8Bit(argv[1]))
                          .convertToFormat(QImage::Format_RGB32);
  if (shot.isNull()) {
    std::fprintf(stderr, "zelvora_field: cannot read %s\n", argv[1]);
    return 2;
  }
  const FieldReader reader;
  if (!reader.Loaded()) {
    std::fprintf(stderr, "zelvora_field: the tile sheet is missing\n");
    return 2;
  }
  QRect area = shot.rect();
  if (argc == 6)
    area = QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                 std::atoi(argv[5])) &
           shot.rect();

  QJsonObject out;
  const std::optional<QPoint> origin = reader.FindOrigin(shot, area);
  if (!origin) {
    out["origin"] = QJsonValue::Null;
    out["fresh"] = false;
    out["why"] = "no field: no ceiling tiles found";
  } else {
    const QPoint o = *origin;
    out["origin"] = QJsonArray{o.x(), o.y()};
    QJsonArray rows;
    for (int r = 0; r < FieldReader::kRows; ++r) {
      QJsonArray row;
      for (int c = 0; c < FieldReader::kColumns; ++c) {
        const int t = reader.Cell(shot, o, c, r);
        if (t == FieldReader::kEmpty)
          row.append("empty");
        else if (t == FieldReader::kGrid)
          row.append("grid");
        else if (t == FieldReader::kOther)
          row.append("other");
        else
          row.append(t);
      }
      rows.append(row);
    }
    out["cells"] = rows;
    QJsonArray piece;
    for (QPoint p : reader.Piece(shot, o))
      piece.append(QJsonArray{p.x(), p.y()});
    out["piece"] = piece;
    std::string why;
    const bool fresh = reader.FreshField(shot, o, &why);
    out["fresh"] = fresh;
    out["why"] = QString::fromStdString(why);
  }
  const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
  std::fwrite(json.constData(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
