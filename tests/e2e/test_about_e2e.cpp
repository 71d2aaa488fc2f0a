// The About command in the real program in a real X server: chosen from the
// menu bar with a real click, read back from the window system and from a
// screenshot, closed with a real Enter, while the game goes on beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "Game.h"

namespace {

constexpr int kAbout = 2;                // the menu bar's third item
constexpr QRgb kUnvisited = 0xFF3C3C78;  // $00783C3C

int Count(const QImage& shot, const QRect& r, QRgb c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += shot.pixel(x, y) == c;
  return n;
}

// Pixels of Expected that differ from Shot's at Offset.
int Differences(const QImage& Shot, QPoint Offset, const QImage& Expected) {
  int n = 0;
  for (int y = 0; y < Expected.height(); ++y)
    for (int x = 0; x < Expected.width(); ++x)
      n += (Shot.pixel(Offset + QPoint(x, y)) | 0xFF000000) !=
           (Expected.pixel(x, y) | 0xFF000000);
  return n;
}

// A window's client area (absolute) and its frame, from xwininfo and xprop.
WindowGeometry Geometry(const XSession& s, const QString& id) {
  WindowGeometry g;
  const QString info = s.Run("xwininfo", {"-id", id});
  auto field = [&](const char* name) {
    return QRegularExpression(QString(name) + R"(:\s*(-?\d+))")
        .match(info)
        .captured(1)
        .toInt();
  };
  g.client =
      QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"));
  g.viewable = info.contains("IsViewable");
  const QRegularExpressionMatch m =
      QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))")
          .match(s.Run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}));
  if (m.hasMatch())
    g.frame = QMargins(m.captured(1).toInt(), m.captured(3).toInt(),
                       m.captured(2).toInt(), m.captured(4).toInt());
  return g;
}

TEST(AboutEndToEnd, MenuBarOpensTheDialogEnterClosesItAndTheGameGoesOn) {
  XSession session;
  QString why;
  ASSERT_TRUE(session.Start(&why)) << "no X session: " << why.toStdString();
  Game game(session);
  ASSERT_TRUE(game.Launch(&why)) << why.toStdString();
  FieldReader reader;
  ASSERT_TRUE(reader.Loaded());

  // The main window to the top-left corner, out of the way of the dialog,
  // which comes up in the middle of the screen: the field stays in view.
  session.Run("xdotool", {"windowmove", "--sync", game.Window(), "0", "0"});
  ASSERT_TRUE(WaitUntil([&] { return game.Geometry().client.left() < 20; }));
  ASSERT_TRUE(game.ClickMenuItem(0, 0));  // Game, Start
  std::optional<QPoint> o;
  ASSERT_TRUE(WaitUntil([&] {
    const QRect c = game.Geometry().client;
    o = reader.FindOrigin(game.Screenshot(), c.adjusted(0, 0, 0, -300));
    return o.has_value();
  })) << "no field appeared";
  auto piece = [&] { return reader.Piece(game.Screenshot(), *o); };

  ASSERT_TRUE(game.ClickMenuBar(kAbout));
  QString dialog;
  ASSERT_TRUE(WaitUntil([&] {
    dialog = session
                 .Run("xdotool",
                      {"search", "--all", "--onlyvisible", "--name", "^关于$"})
                 .section('\n', 0, 0);
    return !dialog.isEmpty() && Geometry(session, dialog).viewable &&
           !Geometry(session, dialog).frame.isNull();
  })) << "no About window";
  EXPECT_EQ(session.Run("xdotool", {"getwindowname", dialog}), "关于");

  // A fixed-size modal dialog of the main window, centred on the screen
  // frame and all, and the active window, so that keys go to it.
  const WindowGeometry g = Geometry(session, dialog);
  EXPECT_EQ(g.client.size(), QSize(319, 245));
  const QString hints = session.Run(
      "xprop",
      {"-id", dialog, "WM_NORMAL_HINTS", "WM_TRANSIENT_FOR", "_NET_WM_STATE"});
  EXPECT_TRUE(hints.contains("minimum size: 319 by 245"))
      << hints.toStdString();
  EXPECT_TRUE(hints.contains("maximum size: 319 by 245"))
      << hints.toStdString();
  EXPECT_TRUE(hints.contains("_NET_WM_STATE_MODAL")) << hints.toStdString();
  EXPECT_TRUE(
      hints.contains("0x" + QString::number(game.Window().toULongLong(), 16)))
      << "transient for the main window: " << hints.toStdString();
  const QSize screen = session.Screenshot().size();
  EXPECT_LE(std::abs(g.Outer().center().x() - screen.width() / 2), 1);
  EXPECT_LE(std::abs(g.Outer().center().y() - screen.height() / 2), 1);
  EXPECT_TRUE(WaitUntil(
      [&] { return session.Run("xdotool", {"getactivewindow"}) == dialog; }));

  // What the player sees, as drawn by the program: the icon pixel for
  // pixel on the button face, the links underlined in slate blue, the key
  // help in its dark frame.
  QImage shot;
  QImage client;
  QImage icon;
  const QString src = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath();
  const QImage png(src + "/../../resources/MAINICON.png");
  ASSERT_FALSE(png.isNull());
  ASSERT_TRUE(WaitUntil([&] {
    shot = session.Screenshot();
    client = shot.copy(g.client).convertToFormat(QImage::Format_RGB32);
    icon = QImage(32, 32, QImage::Format_RGB32);
    icon.fill(client.pixel(2, 2));
    QPainter(&icon).drawImage(0, 0, png);
    return Differences(client, QPoint(136, 8), icon) == 0;
  })) << "the icon is not at (136, 8)";
  const QString saved = QDir::temp().filePath("zelvora_about_e2e.png");
  if (client.save(saved))
    std::cout << "screenshot: " << saved.toStdString() << "\n";
  EXPECT_GE(Count(client, QRect(101, 89, 150, 13), kUnvisited), 140)
      << "home-page link";
  EXPECT_GE(Count(client, QRect(100, 113, 110, 13), kUnvisited), 100)
      << "e-mail link";
  EXPECT_LT(qGray(client.pixel(51, 170)), 80) << "key help's frame";
  EXPECT_EQ(client.pixel(60, 200), 0xFFFFFFFFu) << "key help's background";

  // The game goes on behind the dialog, and a key pressed meanwhile goes to
  // the dialog, not to the piece.
  const int row = FieldReader::Lowest(piece());
  const int column = FieldReader::Leftmost(piece());
  ASSERT_GE(row, 2);
  session.Run("xdotool", {"key", "Left"});  // the dialog's focus moves
  EXPECT_TRUE(WaitUntil([&] {
    return FieldReader::Lowest(piece()) >= row + 2;
  })) << "the piece stopped falling while the dialog was open";
  EXPECT_EQ(FieldReader::Leftmost(piece()), column) << "Left reached the game";
  session.Run("xdotool", {"key", "Tab"});  // back to the Close button

  // Enter closes it, and reaches nothing else: the game goes on.
  game.Key("Return");
  EXPECT_TRUE(WaitUntil([&] {
    return session
        .Run("xdotool",
             {"search", "--all", "--onlyvisible", "--name", "^关于$"})
        .isEmpty();
  })) << "Enter did not close the dialog";
  const int after = FieldReader::Lowest(piece());
  EXPECT_TRUE(WaitUntil([&] { return FieldReader::Lowest(piece()) > after; }))
      << "the game stopped after the dialog closed";
}

}  // namespace
