// The real windows as a native Wayland client, read back from what a real
// compositor composed. This process starts its own headless Weston, then
// makes its QApplication on the wayland platform; the compositor takes no
// outside input, so the tests choose menu commands through their actions and
// press keys as Qt's Wayland keyboard delivers them (to the window, through
// the window system interface), and check every effect in a screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game.h"  // FieldReader
#include "GameApplication.h"
#include "PinGlDriver.h"
#include "Weston.h"
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/Graphics.h"
#include "platform/qt/Pixels.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

Weston* weston = nullptr;
QString westonError;  // why the compositor did not start, if it did not

constexpr int kFieldWidth = 256;
constexpr int kFieldHeight = 336;
constexpr int kStatusBar = 19;
constexpr int kPanelEdge = 1;
constexpr QRgb kGrid = 0xFFF0F0FF;       // $00FFF0F0
constexpr QRgb kUnvisited = 0xFF3C3C78;  // $00783C3C

bool Wait(const std::function<bool()>& Condition, int TimeoutMs = 10000) {
  return QTest::qWaitFor(Condition, TimeoutMs);
}

QImage Rgb32(const QImage& Image) {
  return Image.convertToFormat(QImage::Format_RGB32);
}

int Lowest(const std::vector<QPoint>& Cells) {
  int r = -1;
  for (QPoint p : Cells) r = std::max(r, p.y());
  return r;
}

int Leftmost(const std::vector<QPoint>& Cells) {
  int c = 99;
  for (QPoint p : Cells) c = std::min(c, p.x());
  return c;
}

// Pixels in Area that differ from Colour by more than a faint shade.
int Ink(const QImage& Shot, const QRect& Area, QRgb Colour) {
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      n += std::abs(qGray(Shot.pixel(x, y)) - qGray(Colour)) > 40;
  return n;
}

int Count(const QImage& Shot, const QRect& Area,
          const std::function<bool(QRgb)>& Which) {
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      n += Which(Shot.pixel(x, y));
  return n;
}

class WaylandWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(westonError.isEmpty()) << westonError.toStdString();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "wayland")
        << "Qt did not start on Wayland: is its Wayland plugin (qt6-wayland) "
           "installed?";
    ASSERT_TRUE(reader.Loaded()) << "tile sheet not found";
    // As the program starts: the application object makes the main window
    // and shows it.
    app = std::make_unique<GameApplication>();
    form = app->Form();
    QtWindow(form)->show();
    // Generous: the first window of a cold start waits for the font cache.
    ASSERT_TRUE(Wait([&] { return Locate(); }, 60000))
        << "the compositor never showed the window";
  }

  void TearDown() override {
    app.reset();  // frees the window and with it any board
    if (!weston) return;
    // The next test begins on a bare desktop.
    EXPECT_TRUE(Wait([&] { return Composed(Shot()).isEmpty(); }))
        << "a window stayed on the desktop";
  }

  QImage Shot() {
    QCoreApplication::processEvents();  // what is painted goes out first
    QString why;
    const QImage shot = weston->Screenshot(&why);
    if (shot.isNull()) ADD_FAILURE() << why.toStdString();
    return shot;
  }

  // Reads where the compositor shows the main window: its client area, by
  // the menu bar's pixels as the window paints them, and its outer edge, the
  // bounding box of all that is not desktop. False while it does not show.
  bool Locate() {
    shot = Shot();
    const std::optional<QPoint> bar =
        Find(shot, Rgb32(QtMenuBar(form->MainMenu1)->grab().toImage()));
    if (!bar) return false;
    client = QRect(
        *bar - QtMenuBar(form->MainMenu1)->mapTo(QtWindow(form), QPoint(0, 0)),
        QtWindow(form)->size());
    outer = Composed(shot);
    return outer.contains(client);
  }

  // Chooses Start and waits until the compositor shows the field; its
  // top-left corner on the screen.
  void StartGame(QPoint* Origin) {
    QtAction(form->N2)->trigger();
    ASSERT_TRUE(app->reports.empty()) << app->reports.front();
    ASSERT_NE(DispGroup, nullptr);
    std::optional<QPoint> o;
    ASSERT_TRUE(Wait([&] {
      if (!Locate()) return false;
      o = reader.FindOrigin(shot, client);
      return o.has_value();
    })) << "no field appeared";
    *Origin = *o;
  }

  void Key(Qt::Key Key) {
    QTest::keyClick(QtWindow(form)->windowHandle(), Key);
  }

  std::vector<QPoint> Piece(QPoint Origin) {
    return reader.Piece(Shot(), Origin);
  }

  // The field as the compositor shows it equals the image's bitmap.
  bool ShowsTheBitmap(QPoint Origin) {
    const QImage field =
        Shot().copy(QRect(Origin, QSize(kFieldWidth, kFieldHeight)));
    const QImage bitmap = ToQImage(form->Image1->Canvas()->Snapshot())
                              .copy(0, 0, kFieldWidth, kFieldHeight);
    return Rgb32(field) == Rgb32(bitmap);
  }

  std::unique_ptr<GameApplication> app;
  TFormMain* form = nullptr;
  FieldReader reader;
  QImage shot;   // the last screenshot Locate() read
  QRect client;  // the main window's client area on the screen
  QRect outer;   // everything the compositor shows of it
};

TEST_F(WaylandWindow, FixedWindowWithTitleBarIconAndEmptyPanelBeforeStart) {
  EXPECT_EQ(QtWindow(form)->windowTitle(), "Zelvora");
  EXPECT_EQ(QtWindow(form)->minimumSize(), QtWindow(form)->maximumSize())
      << "resizable";
  // Qt draws the title bar and frame itself: the compositor shows them
  // around the client area, exactly the outer size the form counts.
  EXPECT_EQ(outer.size(), QSize(form->Width(), form->Height()));
  EXPECT_GE(client.top() - outer.top(), 20) << "no title bar";
  // The client area as the window painted it: the menu bar, the panel's
  // face colour where no picture is yet, the empty status bar.
  EXPECT_EQ(shot.copy(client), Rgb32(QtWindow(form)->grab().toImage()));
  // In the title bar: the program's icon (its cyan well) at the left, the
  // title's letters in the middle.
  const QRect bar(outer.left(), outer.top(), outer.width(),
                  client.top() - outer.top());
  EXPECT_GE(Count(shot, QRect(bar.left(), bar.top(), 40, bar.height()),
                  [](QRgb p) {
                    return qRed(p) < 100 && qGreen(p) > 180 && qBlue(p) > 180;
                  }),
            10)
      << "no icon in the title bar";
  const QRgb face = shot.pixel(bar.center().x(), bar.top() + 2);
  EXPECT_GE(Ink(shot, QRect(bar.center().x() - 40, bar.top(), 80, bar.height()),
                face),
            20)
      << "no title in the title bar";
}

// Qt's title bar offers a maximise button whatever the window's flags say;
// pressing it asks for what this asks for. The window stays as it was (and
// is not dropped by the compositor for a size that does not fit).
TEST_F(WaylandWindow, MaximiseChangesNothing) {
  QPoint o;
  StartGame(&o);
  ASSERT_TRUE(Locate());
  const QRect before = outer;
  const QSize size = QtWindow(form)->size();
  bool maximised = false;
  QObject watch;  // the connection ends with the test, whichever way
  QObject::connect(
      QtWindow(form)->windowHandle(), &QWindow::windowStateChanged, &watch,
      [&](Qt::WindowState s) { maximised |= s == Qt::WindowMaximized; });
  QtWindow(form)->windowHandle()->setWindowStates(Qt::WindowMaximized);
  EXPECT_TRUE(Wait([&] {
    return maximised && QtWindow(form)->windowState() == Qt::WindowNoState &&
           Locate() && outer == before;
  })) << "still maximised or moved: at "
      << outer.x() << "," << outer.y();
  // And it stays so once the compositor has had its say.
  QTest::qWait(1000);
  ASSERT_TRUE(Locate());
  EXPECT_EQ(outer, before);
  EXPECT_EQ(QtWindow(form)->size(), size);
  EXPECT_EQ(QtWindow(form)->minimumSize(), QtWindow(form)->maximumSize())
      << "no longer fixed";
  EXPECT_EQ(QtWindow(form)->windowState(), Qt::WindowNoState);
  EXPECT_TRUE(reader.FindOrigin(shot, client).has_value())
      << "the field no longer shows whole";
}

// Start fits the window by the outer-size rule with Qt's own decorations:
// 264 x 406 outside, grown by the shortfall where the title bar and menu bar
// take more than the fixed allowance, so that the whole field shows.
TEST_F(WaylandWindow, StartShowsTheWholeFieldAtTheOuterSize) {
  QPoint o;
  StartGame(&o);
  ASSERT_TRUE(Locate());
  const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                       outer.right() - client.right(),
                       outer.bottom() - client.bottom());
  const int menu = o.y() - kPanelEdge - client.top();
  EXPECT_EQ(o.x(), client.left() + kPanelEdge);
  EXPECT_EQ(outer.width(), std::max(264, kFieldWidth + 2 * kPanelEdge +
                                             frame.left() + frame.right()));
  EXPECT_EQ(outer.height(),
            std::max(406, kFieldHeight + 2 * kPanelEdge + kStatusBar + menu +
                              frame.top() + frame.bottom()));
  // Walls, ceiling and floor whole; one piece of three or four cells in
  // the spawn box's columns; every other cell of the play area empty.
  std::string why;
  EXPECT_TRUE(reader.FreshField(shot, o, &why)) << why;
  const std::vector<QPoint> piece = reader.Piece(shot, o);
  // The piece falls.
  const int row = Lowest(piece);
  EXPECT_TRUE(Wait([&] { return Lowest(Piece(o)) > row; }));
}

TEST_F(WaylandWindow, FieldShowsTheBitmapExactlyAndKeysMoveThePiece) {
  QPoint o;
  StartGame(&o);
  Key(Qt::Key_Return);  // the clock stops: only the keys move the piece
  ASSERT_FALSE(DispGroup->getrunning());
  EXPECT_TRUE(Wait([&] { return ShowsTheBitmap(o); }))
      << "the compositor does not show the image's pixels";
  const int column = Leftmost(Piece(o));
  const int row = Lowest(Piece(o));
  ASSERT_LT(column, 99);
  Key(Qt::Key_Left);
  EXPECT_TRUE(Wait([&] { return Leftmost(Piece(o)) == column - 1; }));
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  EXPECT_TRUE(Wait([&] { return Leftmost(Piece(o)) == column + 1; }));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Wait([&] { return Lowest(Piece(o)) == row + 1; }));
  Key(Qt::Key_Up);
  EXPECT_TRUE(Wait([&] { return ShowsTheBitmap(o); }));
  // Enter again: the clock runs and the piece falls on its own.
  Key(Qt::Key_Return);
  EXPECT_TRUE(Wait([&] { return Lowest(Piece(o)) > row + 1; }));
}

TEST_F(WaylandWindow, GridShowsAndHides) {
  QPoint o;
  StartGame(&o);
  QtAction(form->N14)->trigger();
  EXPECT_TRUE(Wait([&] {
    const QImage s = Shot();
    return reader.Empty(s, o, 3, 15, true) &&
           reader.Empty(s, o, 12, 18, true) &&
           (s.pixel(o.x() + 3 * 16, o.y() + 15 * 16 + 7) | 0xFF000000) == kGrid;
  })) << "no grid";
  QtAction(form->N14)->trigger();
  EXPECT_TRUE(Wait([&] {
    const QImage s = Shot();
    return reader.Empty(s, o, 3, 15, false) &&
           reader.Empty(s, o, 12, 18, false);
  })) << "the grid stayed";
}

TEST_F(WaylandWindow, LossBannerShows) {
  QPoint o;
  StartGame(&o);
  for (int i = 0; i < 5; ++i)
    QtAction(form->N11)->trigger();  // Faster: 1 ms a row
  ASSERT_EQ(DispGroup->getinterval(), 1u);
  // Unsteered pieces pile up in the middle until one appears on the heap.
  ASSERT_TRUE(Wait([&] { return !DispGroup->getrunning(); }, 60000))
      << "the game was not lost";
  EXPECT_TRUE(Wait([&] { return ShowsTheBitmap(o); }));
  // "失败!" in the middle of the field, over the heap: black letters.
  const QImage s = Shot();
  const QString saved = QDir::temp().filePath("zelvora_wayland_lost.png");
  if (s.save(saved)) std::cout << "screenshot: " << saved.toStdString() << "\n";
  const QRect banner(o.x() + 7 * 16 - 24, o.y() + 10 * 16, 64, 16);
  EXPECT_GE(Count(s, banner, [](QRgb p) { return qGray(p) < 40; }), 15)
      << "no banner";
}

TEST_F(WaylandWindow, AboutDialogShowsOverTheGameAndEnterClosesIt) {
  QPoint o;
  StartGame(&o);
  QImage dialogPicture;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QPointer<QtForm> d = QtWindow(FormAbout);
    if (!d) return;
    std::optional<QPoint> at;
    QImage s;
    shown = Wait([&] {
      dialogPicture = Rgb32(d->grab().toImage());
      s = Shot();
      at = Find(s, dialogPicture);
      return at.has_value();
    });
    EXPECT_TRUE(shown) << "the compositor never showed the dialog";
    if (shown) {
      const QString saved = QDir::temp().filePath("zelvora_wayland_about.png");
      if (s.save(saved))
        std::cout << "screenshot: " << saved.toStdString() << "\n";
      EXPECT_EQ(dialogPicture.size(), QSize(319, 245));
      EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "resizable";
      // Shown whole, above whatever of the main window it covers, with
      // Qt's title bar of its own: the icon at its left.
      const QRect c(*at, dialogPicture.size());
      const QMargins m(d->geometry().left() - d->frameGeometry().left(),
                       d->geometry().top() - d->frameGeometry().top(), 0, 0);
      ASSERT_GE(m.top(), 20) << "no title bar";
      EXPECT_GE(
          Count(s, QRect(c.left() - m.left(), c.top() - m.top(), 40, m.top()),
                [](QRgb p) {
                  return qRed(p) < 100 && qGreen(p) > 180 && qBlue(p) > 180;
                }),
          10)
          << "no icon in the dialog's title bar";
      // Both links underlined in slate blue.
      EXPECT_GE(Count(s, QRect(c.left() + 101, c.top() + 89, 150, 13),
                      [](QRgb p) { return (p | 0xFF000000) == kUnvisited; }),
                100)
          << "home-page link";
      EXPECT_GE(Count(s, QRect(c.left() + 100, c.top() + 113, 110, 13),
                      [](QRgb p) { return (p | 0xFF000000) == kUnvisited; }),
                80)
          << "e-mail link";
      // Its title bar's maximise button changes nothing either.
      d->windowHandle()->setWindowStates(Qt::WindowMaximized);
      QTest::qWait(1000);
      EXPECT_TRUE(Wait([&] {
        return d && d->windowState() == Qt::WindowNoState &&
               Find(Shot(), dialogPicture) == at;
      })) << "the dialog was maximised or moved";
      if (d) {
        EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "no longer fixed";
      }
    }
    if (d && d->isVisible()) QTest::keyClick(d->windowHandle(), Qt::Key_Return);
    if (d && d->isVisible()) {
      ADD_FAILURE() << "Enter did not close the dialog";
      d->Close();
    }
  });
  QtAction(form->N9)->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(FormAbout, nullptr);
  // Gone from the screen, and the whole field shows again.
  EXPECT_TRUE(Wait([&] {
    const QImage s = Shot();
    return !Find(s, dialogPicture) && reader.FindOrigin(s, client) == o;
  })) << "the dialog stayed on the screen";
}

// The Game menu opened from the menu bar and its Start chosen by keys. With
// no input device on the compositor, Qt has no click to anchor the menu to
// and shows it as a window of its own, placed by the compositor: where it
// stands is not checked here, only that it shows its commands and works.
TEST_F(WaylandWindow, MenuShowsItsCommandsAndKeysChooseOne) {
  QtMenuBar(form->MainMenu1)->setActiveAction(QtAction(form->N1));
  QImage picture;
  ASSERT_TRUE(Wait([&] {
    if (!QtMenu(form->N1)->isVisible()) return false;
    picture = Rgb32(QtMenu(form->N1)->grab().toImage());
    return Find(Shot(), picture).has_value();
  })) << "the Game menu never showed";
  QTest::keyClick(QtMenu(form->N1)->windowHandle(), Qt::Key_Down);
  ASSERT_EQ(QtMenu(form->N1)->activeAction(), QtAction(form->N2))
      << "Start is not first";
  QTest::keyClick(QtMenu(form->N1)->windowHandle(), Qt::Key_Return);
  ASSERT_NE(DispGroup, nullptr) << "Start was not chosen";
  EXPECT_TRUE(Wait([&] {
    const QImage s = Shot();
    return !Find(s, picture) && reader.FindOrigin(s, s.rect());
  })) << "the menu stayed, or no field appeared";
}

}  // namespace

int main(int argc, char** argv) {
  // The compositor first: the application connects to it when it is made.
  Weston compositor;
  if (compositor.Start(&westonError)) {
    compositor.Export();
    // Should Qt's Wayland plugin be missing, the tests say so.
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    weston = &compositor;
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // every test fails, saying why
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
    PinGlDriver();
  }
  // Only now: a client whose compositor goes away ends on the spot.
  compositor.Stop();
  return result;
}
