// The real program in a real X server: started as a player starts it, driven
// by real clicks on its menu bar and menus and by real key presses, and read
// back from the window system (xwininfo, xprop) and from screenshots.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game.h"

namespace {

constexpr QRgb kGrid = 0xFFF0F0FF;  // $00FFF0F0
constexpr int kFieldWidth = 256;
constexpr int kFieldHeight = 336;
constexpr int kStatusBar = 19;
constexpr int kPanelEdge = 1;

// Menus and their commands, as laid out: Game (Start, Restart,
// Pause/continue), Settings (Slower, Faster, Normal speed, Grid), About,
// Exit.
enum { kGame = 0, kSettings = 1, kAbout = 2, kExit = 3 };
enum { kStart = 0 };
enum { kGridItem = 3 };

class Program : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session = new XSession;
    if (!session->Start(&error)) error = "no X session: " + error;
  }
  static void TearDownTestSuite() {
    delete session;
    session = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(reader.Loaded()) << "tile sheet not found";
    Launch(*session);
  }
  void TearDown() override { game.reset(); }

  void Launch(XSession& s, const QStringList& env = {}) {
    game = std::make_unique<Game>(s);
    QString why;
    ASSERT_TRUE(game->Launch(&why, env)) << why.toStdString();
  }

  // Chooses Start from the Game menu and waits for the field; its image's
  // top-left corner on the screen.
  void StartGame(QPoint* origin) {
    ASSERT_TRUE(game->ClickMenuItem(kGame, kStart));
    std::optional<QPoint> o;
    ASSERT_TRUE(WaitUntil([&] {
      o = reader.FindOrigin(game->Screenshot(),
                            Client().adjusted(0, 0, 0, -300));
      return o.has_value();
    })) << "no field appeared";
    *origin = *o;
  }

  QRect Client() const { return game->Geometry().client; }
  QRect Screen() const {
    return QRect(QPoint(0, 0), game->Screenshot().size());
  }

  // The window lies wholly on the screen and, when Centred, in its middle,
  // frame and all.
  void ExpectOnScreen(bool Centred) {
    QRect outer;
    const QRect screen = Screen();
    auto placed = [&] {
      outer = game->Geometry().Outer();
      return screen.contains(outer) &&
             (!Centred ||
              (std::abs(outer.center().x() - screen.center().x()) <= 1 &&
               std::abs(outer.center().y() - screen.center().y()) <= 1));
    };
    EXPECT_TRUE(WaitUntil(placed))
        << "window at " << outer.x() << "," << outer.y() << " " << outer.width()
        << "x" << outer.height() << " on a " << screen.width() << "x"
        << screen.height() << " screen";
  }
  std::vector<QPoint> Piece(QPoint o) {
    return reader.Piece(game->Screenshot(), o);
  }

  // The field as shown, for comparing pictures.
  QImage Field(QPoint o) {
    return game->Screenshot().copy(o.x(), o.y(), kFieldWidth, kFieldHeight);
  }
  // Stops the clock with Enter and waits until the picture holds still.
  void Freeze(QPoint o) {
    ASSERT_TRUE(game->Pause(QRect(o, QSize(kFieldWidth, kFieldHeight))));
  }

  // The whole field is there: walls, ceiling and floor exactly as the tile
  // sheet draws them, with nothing cut off at the right or the bottom.
  void ExpectWalls(const QImage& shot, QPoint o) {
    for (int r = 1; r <= 20; ++r)
      for (int c = 0; c <= 15; ++c)
        if (r == 1 || r == 20 || c == 0 || c == 15) {
          EXPECT_TRUE(reader.Shows(shot, o, c, r, 0, false))
              << "wall cell " << c << "," << r;
        }
  }

  // The outer size: 264 x 406 unless the image would then be smaller than
  // the field; then larger by just the shortfall.
  void ExpectOuterSize(QPoint o) {
    const WindowGeometry g = game->Geometry();
    const QMargins f = g.frame;
    const int menu = o.y() - kPanelEdge - g.client.top();
    EXPECT_EQ(o.x(), g.client.left() + kPanelEdge);
    const int width =
        std::max(264, kFieldWidth + 2 * kPanelEdge + f.left() + f.right());
    const int height =
        std::max(406, kFieldHeight + 2 * kPanelEdge + kStatusBar + menu +
                          f.top() + f.bottom());
    EXPECT_EQ(g.Outer().width(), width);
    EXPECT_EQ(g.Outer().height(), height);
  }

  static XSession* session;
  static QString error;
  std::unique_ptr<Game> game;
  FieldReader reader;
};

XSession* Program::session = nullptr;
QString Program::error;

TEST_F(Program, TitleAndEmptyImageBeforeStart) {
  EXPECT_EQ(session->Run("xdotool", {"getwindowname", game->Window()}),
            "Zelvora");
  ExpectOnScreen(true);
  const WindowGeometry g = game->Geometry();
  EXPECT_EQ(g.client.width(), 257);
  const QImage shot = game->Screenshot();
  const std::vector<QRect> items = game->MenuBarItems(shot);
  ASSERT_EQ(items.size(), 4u);
  // Under the menu bar, inside the panel's edge and above the status bar:
  // the panel's face colour, nothing drawn and no white picture.
  const QRect image(g.client.left() + 2, items[0].bottom() + 3,
                    g.client.width() - 4,
                    g.client.bottom() - kStatusBar - 2 - items[0].bottom() - 3);
  ASSERT_GT(image.height(), 300);
  const QRgb face = shot.pixel(image.center());
  EXPECT_NE(face | 0xFF000000, 0xFFFFFFFFu);
  int other = 0;
  for (int y = image.top(); y <= image.bottom(); ++y)
    for (int x = image.left(); x <= image.right(); ++x)
      other += shot.pixel(x, y) != face;
  EXPECT_EQ(other, 0);
}

TEST_F(Program, StartThroughTheMenuSizesTheWindowAndDrawsTheField) {
  QPoint o;
  StartGame(&o);
  ExpectOuterSize(o);
  ExpectOnScreen(false);
  QImage shot = game->Screenshot();
  // The score text stands in the row above the ceiling, at the left.
  int ink = 0, stray = 0;
  for (int y = o.y(); y < o.y() + 16; ++y)
    for (int x = o.x(); x < o.x() + kFieldWidth; ++x) {
      const bool dark = qGray(shot.pixel(x, y)) < 128;
      (x < o.x() + 80 ? ink : stray) += dark;
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(stray, 0);
  // Walls, ceiling and floor whole; one piece of three or four cells in
  // the spawn box's columns; every other cell of the play area empty.
  std::string why;
  EXPECT_TRUE(reader.FreshField(shot, o, &why)) << why;
}

TEST_F(Program, PieceMovesDownBetweenTwoScreenshots) {
  QPoint o;
  StartGame(&o);
  const int first = FieldReader::Lowest(Piece(o));
  ASSERT_GE(first, 2);
  EXPECT_TRUE(WaitUntil([&] { return FieldReader::Lowest(Piece(o)) > first; }));
}

TEST_F(Program, LeftAndRightKeysMoveThePiece) {
  QPoint o;
  StartGame(&o);
  ASSERT_TRUE(game->Activate());
  const int column = FieldReader::Leftmost(Piece(o));
  ASSERT_LT(column, 99);
  game->Key("Left");
  EXPECT_TRUE(
      WaitUntil([&] { return FieldReader::Leftmost(Piece(o)) == column - 1; }));
  game->Key("Right");
  game->Key("Right");
  EXPECT_TRUE(
      WaitUntil([&] { return FieldReader::Leftmost(Piece(o)) == column + 1; }));
}

TEST_F(Program, EnterFreezesThePictureAndEnterAgainResumesIt) {
  QPoint o;
  StartGame(&o);
  Freeze(o);
  const QImage frozen = Field(o);
  const int row = FieldReader::Lowest(Piece(o));
  QThread::msleep(1500);  // three ticks' time: nothing may change
  EXPECT_EQ(Field(o), frozen);
  game->Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return FieldReader::Lowest(Piece(o)) > row; }));
}

TEST_F(Program, GridShowsTheGridColourOnEmptyCells) {
  QPoint o;
  StartGame(&o);
  ASSERT_TRUE(game->ClickMenuItem(kSettings, kGridItem));
  EXPECT_TRUE(WaitUntil([&] {
    const QImage shot = game->Screenshot();
    return reader.Empty(shot, o, 3, 15, true) &&
           reader.Empty(shot, o, 12, 18, true) &&
           (shot.pixel(o.x() + 3 * 16, o.y() + 15 * 16 + 7) | 0xFF000000) ==
               kGrid;
  }));
  ASSERT_TRUE(game->ClickMenuItem(kSettings, kGridItem));
  EXPECT_TRUE(WaitUntil([&] {
    const QImage shot = game->Screenshot();
    return reader.Empty(shot, o, 3, 15, false) &&
           reader.Empty(shot, o, 12, 18, false);
  }));
}

TEST_F(Program, MinimisedAndRestoredWindowShowsTheFieldUnchanged) {
  QPoint o;
  StartGame(&o);
  Freeze(o);
  const QImage before = Field(o);
  session->Run("xdotool", {"windowminimize", "--sync", game->Window()});
  ASSERT_TRUE(WaitUntil([&] { return !game->Geometry().viewable; }));
  ASSERT_TRUE(game->Activate());
  EXPECT_TRUE(WaitUntil([&] { return Field(o) == before; }));
}

TEST_F(Program, ExitEndsTheProgram) {
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "during a game" : "before any Start");
    if (started) {
      Launch(*session);
      QPoint o;
      StartGame(&o);
    }
    ASSERT_TRUE(game->ClickMenuBar(kExit));
    EXPECT_EQ(game->WaitForExit(), 0) << game->Output().toStdString();
  }
}

TEST_F(Program, CloseBoxAndCloseKeyEndTheProgram) {
  for (bool key : {false, true}) {
    SCOPED_TRACE(key ? "Alt+F4" : "close box");
    if (key) Launch(*session);
    QPoint o;
    StartGame(&o);
    if (key) {
      ASSERT_TRUE(game->Activate());
      game->Key("alt+F4");
    } else {
      // The close box: the rightmost button of the title bar.
      const QRect outer = game->Geometry().Outer();
      const int top = game->Geometry().frame.top();
      session->Run("xdotool",
                   {"mousemove", "--sync", QString::number(outer.right() - 10),
                    QString::number(outer.top() + top / 2), "click", "1"});
    }
    EXPECT_EQ(game->WaitForExit(), 0) << game->Output().toStdString();
  }
}

// The fault mended: under a window manager whose title bar is taller than
// the fixed allowance, the designed outer size would cut off the floor; the
// window grows by the shortfall and the whole field shows.
TEST_F(Program, WholeFieldShowsUnderATallTitleBar) {
  XSession tall(
      "<theme><name>Clearlooks</name>"
      "<font place=\"ActiveWindow\"><name>DejaVu Sans</name><size>26</size>"
      "</font><font place=\"InactiveWindow\"><name>DejaVu Sans</name>"
      "<size>26</size></font></theme>");
  QString why;
  ASSERT_TRUE(tall.Start(&why)) << why.toStdString();
  Launch(tall);
  ExpectOnScreen(true);
  QPoint o;
  StartGame(&o);
  const WindowGeometry g = game->Geometry();
  const int menu = o.y() - kPanelEdge - g.client.top();
  // The designed size would leave the image shorter than the field.
  ASSERT_LT(406 - g.frame.top() - g.frame.bottom() - menu - kStatusBar -
                2 * kPanelEdge,
            kFieldHeight);
  ExpectOuterSize(o);
  ExpectOnScreen(false);
  ExpectWalls(game->Screenshot(), o);
  game.reset();
}

// Where no window can be opened, the program says why in one line of its
// own on standard error (not the toolkit's warning and abort) and exits
// with 2: no display at all, or a platform that has no plugin.
TEST(NoWindow, SaysWhyInOneLineAndExitsWithTwo) {
  struct Case {
    const char* name;
    const char* platform;  // QT_QPA_PLATFORM, or null for none
    const char* line;      // what standard error begins with
  };
  constexpr Case kCases[] = {
      {"no display", nullptr,
       "zelvora: no display to open the game's window on (neither DISPLAY "
       "nor WAYLAND_DISPLAY is set); start Zelvora from your desktop session, "
       "or headless under Xvfb: xvfb-run -a zelvora (in its source tree: "
       "xvfb-run -a make run)\n"},
      {"no such platform plugin", "nosuch",
       "zelvora: cannot open the game's window: Could not find the Qt "
       "platform plugin \"nosuch\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(name);
    if (c.platform) env.insert("QT_QPA_PLATFORM", c.platform);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(ZELVORA_BIN, {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QByteArray errors = program.readAllStandardError();
    EXPECT_TRUE(errors.startsWith(c.line)) << errors.toStdString();
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
