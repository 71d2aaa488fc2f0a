// Takes a picture of the real window in the middle of a game: the program on
// a private Xvfb with openbox, a game started from the menu, a few pieces
// steered onto the heap by key presses, then the window, frame included.
// Usage: zelvora_screenshot OUTPUT.png
#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <optional>
#include <vector>

#include "Game.h"

namespace {

int Fail(const QString& why) {
  std::fprintf(stderr, "zelvora_screenshot: %s\n",
               why.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelvora_screenshot OUTPUT.png\n");
    return 2;
  }
  XSession session;
  QString why;
  if (!session.Start(&why)) return Fail(why);
  Game game(session);
  if (!game.Launch(&why)) return Fail(why);
  FieldReader reader;
  if (!reader.Loaded()) return Fail("tile sheet not found");

  if (!game.ClickMenuItem(0, 0)) return Fail("could not choose Start");
  std::optional<QPoint> origin;
  const QRect client = game.Geometry().client;
  if (!WaitUntil([&] {
        origin = reader.FindOrigin(game.Screenshot(),
                                   client.adjusted(0, 0, 0, -300));
        return origin.has_value();
      }))
    return Fail("no field appeared");
  const QPoint o = *origin;
  auto piece = [&] { return reader.Piece(game.Screenshot(), o); };

  // Faster four times: 100 ms a row while pieces are steered down.
  for (int i = 0; i < 4; ++i)
    if (!game.ClickMenuItem(1, 1)) return Fail("could not choose Faster");
  if (!game.Activate()) return Fail("could not activate the window");
  const int moves[] = {-6, 5, -3, 3, -1, 1, -5};
  int lowest = FieldReader::Lowest(piece());
  for (int i = 0; i < int(std::size(moves)); ++i) {
    if (i % 2) game.Key("Up");
    for (int k = 0; k < std::abs(moves[i]); ++k)
      game.Key(moves[i] < 0 ? "Left" : "Right");
    // Until the next piece appears at the top.
    if (!WaitUntil([&] {
          const int now = FieldReader::Lowest(piece());
          const bool fresh = now >= 0 && now < lowest;
          if (now >= 0) lowest = now;
          return fresh;
        }))
      return Fail("the pieces stopped falling");
  }
  // Back to normal speed; the picture once the new piece is on its way.
  if (!game.ClickMenuItem(1, 2)) return Fail("could not choose Normal speed");
  if (!WaitUntil([&] { return FieldReader::Lowest(piece()) >= 8; }))
    return Fail("the last piece did not fall");
  const QImage shot = game.Screenshot().copy(game.Geometry().Outer());
  if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG"))
    return Fail(QString("could not write ") + argv[1]);
  std::printf("%s\n", argv[1]);
  return 0;
}
