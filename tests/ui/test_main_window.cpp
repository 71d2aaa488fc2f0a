// The main window through its real handlers on the offscreen platform: the
// window is made by the application object as the program makes it, menu
// commands are chosen through their menu items, keys are pressed on the
// window, and pictures are read from the image's bitmap and from what the
// image widget paints.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "engine/BoardFixture.h"
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/ImageTesting.h"
#include "platform/Keys.h"
#include "platform/Menus.h"
#include "platform/Timer.h"
#include "platform/qt/Resources.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

constexpr TColor kKey = 0x00FF00FF;

QImage Rgb32(const QImage& i) {
  return i.convertToFormat(QImage::Format_RGB32);
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<GameApplication>();
    form = app->Form();
  }
  void TearDown() override { app.reset(); }

  void Show() {
    QtWindow(form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindow(form)));
  }
  void Start() {
    QtAction(form->N2)->trigger();
    ASSERT_TRUE(app->reports.empty()) << app->reports.front();
    ASSERT_NE(DispGroup, nullptr);
  }
  // Shows the window and starts a game, its clock stopped (Enter) so that
  // nothing moves unasked; returns once the image shows the canvas.
  void StartedAndDrawn() {
    Show();
    Start();
    Press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Shown(form->Image1) == ToQImage(Canvas()->Snapshot()); }));
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QtWindow(form), key, mods);
  }

  TCanvas* Canvas() { return form->Image1->Picture()->Bitmap()->Canvas(); }

  // Whether canvas cell (col, row) shows the board's tile `tile`; drawn
  // transparently, the key-coloured pixels show white background instead.
  bool ShowsTile(int col, int row, int tile, bool transparent = false) {
    const TBoardShot shot(*DispGroup);
    const TCanvas* s = DispGroup->sheet->Bitmap()->Canvas();
    return shot.ShowsTile(col, row, tile, [&](int x, int y, TColor p) {
      return transparent && p == clWhite &&
             s->Pixels(tile % 4 * 16 + x, tile / 4 * 16 + y) == kKey;
    });
  }
  bool AllWhite(int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Canvas()->Pixels(x, y) != clWhite) return false;
    return true;
  }
  bool PieceCell(int col, int row) {
    const TDiamonds& d = *DispGroup->diamond;
    const int r = row - d.y, c = col - d.x;
    return d.active > 0 && r >= 0 && r <= 2 && c >= 0 && c <= 2 &&
           d.cells[r][c] == 1;
  }

  // The whole new field: background, walls, ceiling and floor, the score
  // text above them, the piece, and nothing else.
  void ExpectNewField() {
    for (int row = 0; row <= 20; ++row)
      for (int col = 0; col <= 15; ++col) {
        SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(row));
        const bool wall =
            row >= 1 && (row == 1 || row == 20 || col == 0 || col == 15);
        if (wall) {
          EXPECT_TRUE(ShowsTile(col, row, 0));
        } else if (PieceCell(col, row)) {
          EXPECT_TRUE(ShowsTile(col, row, DispGroup->diamond->tile, true));
        } else if (row >= 1) {
          EXPECT_TRUE(
              AllWhite(col * 16, row * 16, col * 16 + 16, row * 16 + 16));
        }
      }
    // The score text, as the canvas draws it, at (1, 0).
    TBitmap text;
    text.SetSize(kFieldWidth, 16);
    text.Canvas()->TextOut(1, 0, "得分:0");
    const int w = text.Canvas()->TextWidth("得分:0");
    ASSERT_GT(w, 10);
    int ink = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < kFieldWidth; ++x) {
        EXPECT_EQ(Canvas()->Pixels(x, y), text.Canvas()->Pixels(x, y))
            << x << "," << y;
        ink += text.Canvas()->Pixels(x, y) != clWhite;
      }
    EXPECT_GT(ink, 20);
    // Where the image is larger than the field: white background.
    EXPECT_TRUE(
        AllWhite(kFieldWidth, 0, Canvas()->Width(), Canvas()->Height()));
    EXPECT_TRUE(
        AllWhite(0, kFieldHeight, Canvas()->Width(), Canvas()->Height()));
  }

  std::unique_ptr<GameApplication> app;
  TFormMain* form = nullptr;
};

// ------------------------------------------------------------------ layout

TEST_F(MainWindow, LayoutHasEveryComponentNamedAndCaptionedAsStored) {
  Show();
  QtForm* window = QtWindow(form);
  EXPECT_EQ(window->objectName(), "FormMain");
  EXPECT_EQ(window->windowTitle(), "Zelvora");
  EXPECT_EQ(window->findChild<QFrame*>("Panel1"), QtWidget(form->Panel1));
  EXPECT_EQ(window->findChild<QtImage*>("Image1"), QtWidget(form->Image1));
  EXPECT_EQ(window->findChild<QMenuBar*>("MainMenu1"),
            QtMenuBar(form->MainMenu1));
  EXPECT_EQ(window->findChild<QStatusBar*>("StatusBar1"),
            QtWidget(form->StatusBar1));
  EXPECT_EQ(window->menuBar(), QtMenuBar(form->MainMenu1));
  // The panel is the whole client area: placed in it, filling it.
  EXPECT_EQ(QtWidget(form->Panel1)->parentWidget(), window->centralWidget());
  EXPECT_EQ(QtWidget(form->Panel1)->geometry(),
            window->centralWidget()->rect());
  EXPECT_EQ(QtWidget(form->Image1)->parentWidget(), QtWidget(form->Panel1));

  struct Item {
    const char* name;
    const char* caption;  // empty: a separator
  };
  constexpr Item game[] = {
      {"N2", "开始"}, {"N3", ""}, {"N13", "重新开始"}, {"N21", "暂停/继续"}};
  constexpr Item settings[] = {{"N10", "速度减慢100ms"},
                               {"N11", "速度加快100ms"},
                               {"N12", "正常速度(500ms)"},
                               {"N6", ""},
                               {"N14", "网格(显示/关闭)"}};
  auto expectMenu = [&](QMenu* menu, const char* name, const char* title,
                        auto& items) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QtWindow(form)->findChild<QMenu*>(name), menu);
    EXPECT_EQ(menu->title(), QString::fromUtf8(title));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), qsizetype(std::size(items)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
      SCOPED_TRACE(items[i].name);
      EXPECT_EQ(actions[i], QtWindow(form)->findChild<QAction*>(items[i].name));
      EXPECT_EQ(actions[i]->isSeparator(), *items[i].caption == 0);
      if (*items[i].caption) {
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(items[i].caption));
      }
      EXPECT_TRUE(actions[i]->shortcut().isEmpty());
      EXPECT_FALSE(actions[i]->isCheckable());
    }
  };
  expectMenu(QtMenu(form->N1), "N1", "游戏", game);
  expectMenu(QtMenu(form->N5), "N5", "设置", settings);

  // The menu bar: Game, Settings, then About and Exit as commands.
  const QList<QAction*> bar = QtMenuBar(form->MainMenu1)->actions();
  ASSERT_EQ(bar.size(), 4);
  EXPECT_EQ(bar[0], QtMenu(form->N1)->menuAction());
  EXPECT_EQ(bar[1], QtMenu(form->N5)->menuAction());
  EXPECT_EQ(bar[2], QtAction(form->N9));
  EXPECT_EQ(bar[3], QtAction(form->N7));
  EXPECT_EQ(QtAction(form->N9)->text(), "关于");
  EXPECT_EQ(QtAction(form->N7)->text(), "退出");
  EXPECT_EQ(QtAction(form->N9)->menu(), nullptr);
  EXPECT_EQ(QtAction(form->N7)->menu(), nullptr);
  for (QAction* a : QtWindow(form)->findChildren<QAction*>())
    EXPECT_TRUE(a->isEnabled() && a->isVisible()) << a->text().toStdString();
}

TEST_F(MainWindow, FrameIsFixedWithMinimiseAndCloseAndCentredAtDesignSize) {
  Show();
  QtForm* window = QtWindow(form);
  const Qt::WindowFlags f = window->windowFlags();
  EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window->minimumSize(), window->maximumSize());  // no resizing

  EXPECT_EQ(form->ClientWidth(), 257);
  EXPECT_EQ(form->ClientHeight(), 381);
  auto* panel = qobject_cast<QFrame*>(QtWidget(form->Panel1));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->geometry().size(), QSize(257, 362));
  EXPECT_EQ(panel->frameWidth(), 1);
  EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(QtWidget(form->Image1)->geometry(), QRect(1, 1, 255, 360));
  auto* status = qobject_cast<QStatusBar*>(QtWidget(form->StatusBar1));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->height(), 19);
  EXPECT_EQ(status->geometry().bottom(), window->height() - 1);
  EXPECT_FALSE(status->isSizeGripEnabled());
  EXPECT_TRUE(status->currentMessage().isEmpty());

  const QRect screen = window->screen()->availableGeometry();
  const QRect outer = window->frameGeometry();
  EXPECT_LE(std::abs(outer.center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(outer.center().y() - screen.center().y()), 1);

  // No own icon: the application's MAINICON shows.
  const QImage icon =
      QIcon(QPixmap::fromImage(ResourceImage("ICON", "MAINICON")))
          .pixmap(32)
          .toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(window->windowIcon().pixmap(32).toImage(), icon);

  // Nothing in the window takes the keyboard: every key goes to the window.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isWindow()) {
      EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
    }
  }
}

// ------------------------------------------------------------ before Start

TEST_F(MainWindow, BeforeStartEveryKeyAndCommandButStartAboutExitDoesNothing) {
  Show();
  const QImage before = Rgb32(QtWindow(form)->grab().toImage());
  constexpr Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space,
                              Qt::Key_Left,   Qt::Key_Up,    Qt::Key_Right,
                              Qt::Key_Down,   Qt::Key_A,     Qt::Key_Escape};
  for (Qt::Key k : keys) Press(k);
  for (TMenuItem* a :
       {form->N13, form->N21, form->N10, form->N11, form->N12, form->N14})
    QtAction(a)->trigger();
  EXPECT_TRUE(app->reports.empty());
  EXPECT_FALSE(form->started);
  EXPECT_EQ(DispGroup, nullptr);
  EXPECT_EQ(form->Image1->Picture()->Bitmap()->Width(), 0);  // no picture
  EXPECT_TRUE(QtWindow(form)->isVisible());
  EXPECT_EQ(Rgb32(QtWindow(form)->grab().toImage()), before);
}

// ------------------------------------------------------------------ Start

TEST_F(MainWindow, StartFitsTheWindowRunsTheClockAndDrawsTheWholeField) {
  Show();
  form->SetWidth(400);  // whatever the size was before
  form->SetHeight(300);
  const QPoint corner = QtWindow(form)->frameGeometry().topLeft();
  Start();
  EXPECT_TRUE(form->started);
  EXPECT_EQ(form->Width(), 264);
  EXPECT_EQ(form->Height(), 406);
  EXPECT_EQ(QtWindow(form)->frameGeometry().topLeft(), corner);
  EXPECT_TRUE(QtWindow(form)->screen()->availableGeometry().contains(
      QtWindow(form)->frameGeometry()))
      << "wholly on the screen";
  EXPECT_EQ(DispGroup->canvas, form->Image1->Canvas());
  EXPECT_TRUE(DispGroup->getrunning());
  EXPECT_EQ(DispGroup->getinterval(), 500u);
  EXPECT_EQ(DispGroup->score, 0);
  EXPECT_FALSE(DispGroup->showgrid);
  const TBitmap* b = form->Image1->Picture()->Bitmap();
  EXPECT_EQ(b->Width(), form->Image1->Width());
  EXPECT_EQ(b->Height(), form->Image1->Height());
  ExpectNewField();
  // The widget shows exactly the picture.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Shown(form->Image1) == ToQImage(Canvas()->Snapshot()); }));
}

TEST_F(MainWindow, StartDuringAGameGivesANewBoardInTheSameWindow) {
  Show();
  Start();
  QtAction(form->N10)->trigger();
  QtAction(form->N14)->trigger();
  Press(Qt::Key_Return);
  DispGroup->score = 45;
  const QSize outer = QtWindow(form)->frameGeometry().size();
  TCanvas* canvas = DispGroup->canvas;

  QtAction(form->N2)->trigger();
  ASSERT_NE(DispGroup, nullptr);
  EXPECT_EQ(DispGroup->score, 0);
  EXPECT_EQ(DispGroup->getinterval(), 500u);
  EXPECT_TRUE(DispGroup->getrunning());
  EXPECT_FALSE(DispGroup->showgrid);
  EXPECT_EQ(DispGroup->canvas, canvas);
  EXPECT_EQ(QtWindow(form)->frameGeometry().size(), outer);
  ExpectNewField();
}

// The fault mended here: the outer size allows fixed amounts for frame,
// title bar and menu bar. A larger menu bar (or frame) leaves the image
// smaller than the field; the window then grows by exactly the shortfall.
TEST_F(MainWindow, WholeFieldShowsWhereFrameOrMenuBarAreLargerThanAllowed) {
  struct Case {
    const char* what;
    int menuHeight;  // 0: as it comes
    int panelInset;  // extra inset on the panel's left and right
    bool widthGrows, heightGrows;
  };
  constexpr Case cases[] = {
      {"as designed", 0, 0, false, false},
      {"tall menu bar", 60, 0, false, true},
      {"wide frame", 0, 6, true, false},
      {"both", 80, 9, true, true},
  };
  Show();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.menuHeight) QtMenuBar(form->MainMenu1)->setFixedHeight(k.menuHeight);
    QtWidget(form->Panel1)
        ->layout()
        ->setContentsMargins(k.panelInset, 0, k.panelInset, 0);
    Start();
    const QSize image = QtWidget(form->Image1)->size();
    EXPECT_GE(image.width(), kFieldWidth);
    EXPECT_GE(image.height(), kFieldHeight);
    // Grown just enough; otherwise the designed outer size stands.
    if (k.widthGrows)
      EXPECT_EQ(image.width(), kFieldWidth);
    else
      EXPECT_EQ(form->Width(), 264);
    if (k.heightGrows)
      EXPECT_EQ(image.height(), kFieldHeight);
    else
      EXPECT_EQ(form->Height(), 406);
    EXPECT_GE(form->Width(), 264);
    EXPECT_GE(form->Height(), 406);
    ExpectNewField();
    QtMenuBar(form->MainMenu1)->setMinimumHeight(0);
    QtMenuBar(form->MainMenu1)->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

// A window manager may settle on another size after Start (a late frame, a
// size it will not grant). The field still shows whole and intact.
TEST_F(MainWindow, SizeChangedLaterByTheWindowSystemKeepsTheFieldWhole) {
  Show();
  Start();
  Press(Qt::Key_Return);  // stop the clock: the field must not be redrawn
  const TPixels field =
      Canvas()->Snapshot().Copy(0, 0, kFieldWidth, kFieldHeight);
  // As the window system would: a smaller size, not made by the form, which
  // answers once the toolkit has handled the events at hand.
  QtForm* window = QtWindow(form);
  window->setFixedSize(window->width() - 20, window->height() - 40);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return form->Image1->Width() >= kFieldWidth &&
           form->Image1->Height() >= kFieldHeight;
  })) << "the field fits again";
  EXPECT_EQ(Canvas()->Snapshot().Copy(0, 0, kFieldWidth, kFieldHeight), field);
  // And a larger one: the picture grows with the image, the field kept.
  window->setFixedSize(window->width() + 30, window->height() + 30);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return form->Image1->Picture()->Bitmap()->Width() == form->Image1->Width();
  }));
  EXPECT_EQ(form->Image1->Picture()->Bitmap()->Width(), form->Image1->Width());
  EXPECT_EQ(form->Image1->Picture()->Bitmap()->Height(),
            form->Image1->Height());
  EXPECT_EQ(Canvas()->Snapshot().Copy(0, 0, kFieldWidth, kFieldHeight), field);
  EXPECT_TRUE(AllWhite(kFieldWidth, 0, Canvas()->Width(), Canvas()->Height()));
}

TEST_F(MainWindow, SizeReportedAndTakenBackAtOnceLeavesWindowAndPicture) {
  // Moved to a screen of another device pixel ratio, a window is first
  // reported at its old size in device pixels over the new ratio, then
  // given its own size back, all within the events at hand.
  Show();
  Start();
  Press(Qt::Key_Return);
  QCoreApplication::processEvents();
  QtForm* window = QtWindow(form);
  const QSize size = window->size();
  const TPixels picture = Canvas()->Snapshot();
  for (double ratio : {2.0, 1.0 / 1.5}) {
    SCOPED_TRACE(ratio);
    window->setFixedSize(size / ratio);
    window->setFixedSize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(Canvas()->Snapshot(), picture);
  }
}

TEST_F(MainWindow, MissingTileSheetIsReportedAndLeavesNoBoard) {
  Show();
  for (bool gameBefore : {false, true}) {
    SCOPED_TRACE(gameBefore ? "during a game" : "first Start");
    app->reports.clear();
    form->sheetresource = 101;
    if (gameBefore) Start();
    form->sheetresource = 4321;
    QtAction(form->N2)->trigger();
    ASSERT_EQ(app->reports.size(), 1u);
    EXPECT_NE(app->reports[0].find("4321"), std::string::npos)
        << app->reports[0];
    EXPECT_EQ(DispGroup, nullptr);
    EXPECT_FALSE(form->started);
    // The commands that need a game do nothing, and the loop goes on.
    Press(Qt::Key_Left);
    Press(Qt::Key_Return);
    for (TMenuItem* a :
         {form->N13, form->N21, form->N10, form->N11, form->N12, form->N14})
      QtAction(a)->trigger();
    EXPECT_EQ(app->reports.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QtWindow(form)->isVisible(); }));
  }
  app->reports.clear();
  form->sheetresource = 101;
  Start();
  EXPECT_TRUE(DispGroup->getrunning());
}

TEST_F(MainWindow, UncaughtErrorGoesToAMessageBoxByDefault) {
  Show();
  app->App().OnException = nullptr;
  form->sheetresource = 4321;
  QString title, text;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
      }
  });
  QtAction(form->N2)->trigger();  // returns once the box is closed
  EXPECT_EQ(title, "Zelvora");
  EXPECT_TRUE(text.contains("4321")) << text.toStdString();
  EXPECT_EQ(DispGroup, nullptr);
}

// ------------------------------------------------------------- commands

TEST_F(MainWindow, SpeedCommandsStepByAHundredAndNeverBelowOne) {
  Show();
  Start();
  for (std::uint32_t want : {400u, 300u, 200u, 100u, 1u, 1u}) {
    QtAction(form->N11)->trigger();
    EXPECT_EQ(DispGroup->getinterval(), want);
  }
  QtAction(form->N10)->trigger();
  EXPECT_EQ(DispGroup->getinterval(), 101u);
  for (std::uint32_t want = 201; want <= 5001; want += 100) {
    QtAction(form->N10)->trigger();
    ASSERT_EQ(DispGroup->getinterval(), want);
  }
  QtAction(form->N12)->trigger();
  EXPECT_EQ(DispGroup->getinterval(), 500u);
  for (int i = 0; i < 7; ++i) QtAction(form->N11)->trigger();
  QtAction(form->N12)->trigger();
  EXPECT_EQ(DispGroup->getinterval(), 500u);
  EXPECT_TRUE(DispGroup->getrunning());
}

TEST_F(MainWindow, EnterAndPauseContinueAreOneOperation) {
  Show();
  Start();
  struct Case {
    const char* steps;  // E Enter, K keypad Enter, P Pause/continue
    bool running;
  };
  constexpr Case cases[] = {
      {"", true},   {"E", false}, {"P", false}, {"K", false},   {"EE", true},
      {"PP", true}, {"EP", true}, {"PE", true}, {"EPE", false}, {"KP", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.steps);
    DispGroup->setrunning(true);
    for (const char* s = k.steps; *s; ++s) {
      if (*s == 'E') Press(Qt::Key_Return);
      if (*s == 'K') Press(Qt::Key_Enter, Qt::KeypadModifier);
      if (*s == 'P') QtAction(form->N21)->trigger();
    }
    EXPECT_EQ(DispGroup->getrunning(), k.running);
  }
  // After a lost game both turn the clock on again.
  for (int r = 2; r <= 4; ++r)
    for (int c = 1; c <= 14; ++c) DispGroup->board[r][c] = 1;
  DispGroup->newdiamond();
  ASSERT_FALSE(DispGroup->getrunning());
  Press(Qt::Key_Return);
  EXPECT_TRUE(DispGroup->getrunning());
  QtAction(form->N21)->trigger();
  QtAction(form->N21)->trigger();
  EXPECT_TRUE(DispGroup->getrunning());
}

TEST_F(MainWindow, ArrowKeysAndSpaceReachTheBoard) {
  Show();
  Start();
  Press(Qt::Key_Return);  // no ticks in between
  TDiamonds& d = *DispGroup->diamond;
  d.kind = 1;
  d.cells = shapes[1];
  const int x = d.x, y = d.y;
  Press(Qt::Key_Left);
  EXPECT_EQ(d.x, x - 1);
  Press(Qt::Key_Right);
  Press(Qt::Key_Right);
  EXPECT_EQ(d.x, x + 1);
  Press(Qt::Key_Down);
  EXPECT_EQ(d.y, y + 1);
  Press(Qt::Key_Space);
  EXPECT_EQ(d.cells, d.rotate(shapes[1]));
  Press(Qt::Key_Up);
  EXPECT_EQ(d.cells, shapes[1]);
  // The picture follows: the piece is drawn where it now is.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      if (d.cells[r][c]) {
        EXPECT_TRUE(ShowsTile(d.x + c, d.y + r, d.tile, true));
      }
    }
}

TEST_F(MainWindow, RestartKeepsScoreSpeedAndGridOnTheSameBoard) {
  Show();
  Start();
  TDispGroup* board = DispGroup;
  DispGroup->score = 30;
  QtAction(form->N11)->trigger();
  QtAction(form->N21)->trigger();
  for (int c = 1; c <= 14; c += 2) DispGroup->board[19][c] = 1;
  QtAction(form->N13)->trigger();
  EXPECT_EQ(DispGroup, board);
  EXPECT_EQ(DispGroup->score, 30);
  EXPECT_EQ(DispGroup->getinterval(), 400u);
  EXPECT_TRUE(DispGroup->getrunning());
  for (int c = 1; c <= 14; ++c) EXPECT_EQ(DispGroup->board[19][c], 0);
}

TEST_F(MainWindow, GridTwiceLeavesTheGridAsItWas) {
  Show();
  Start();
  Press(Qt::Key_Return);
  auto gridPixels = [&] {
    int n = 0;
    for (int y = 32; y < 320; ++y)
      for (int x = 16; x < 240; ++x) n += Canvas()->Pixels(x, y) == kGrid;
    return n;
  };
  ASSERT_EQ(gridPixels(), 0);
  QtAction(form->N14)->trigger();
  EXPECT_TRUE(DispGroup->showgrid);
  // An empty cell far from the piece shows the grid along its top and left.
  EXPECT_EQ(Canvas()->Pixels(3 * 16, 15 * 16 + 5), kGrid);
  EXPECT_EQ(Canvas()->Pixels(3 * 16 + 5, 15 * 16), kGrid);
  EXPECT_EQ(Canvas()->Pixels(3 * 16 + 5, 15 * 16 + 5), clWhite);
  QtAction(form->N14)->trigger();
  EXPECT_FALSE(DispGroup->showgrid);
  EXPECT_EQ(gridPixels(), 0);
}

TEST_F(MainWindow, AboutShowsTheDialogModallyAndFreesIt) {
  Show();
  bool shown = false, modal = false;
  QWidget* owner = nullptr;
  QTimer::singleShot(0, [&] {
    shown = FormAbout && QtWindow(FormAbout)->isVisible();
    modal = FormAbout && QtWindow(FormAbout)->isModal();
    owner = FormAbout ? QtWindow(FormAbout)->parentWidget() : nullptr;
    if (FormAbout) FormAbout->Close();
  });
  QtAction(form->N9)->trigger();  // returns once the dialog is closed
  EXPECT_TRUE(shown);
  EXPECT_TRUE(modal);
  EXPECT_EQ(owner, QtWindow(form));
  EXPECT_EQ(FormAbout, nullptr);
  EXPECT_EQ(DispGroup, nullptr);  // About needs no game and makes none
}

// ------------------------------------------------------------------ Exit

// Ways the main window ends the event loop, each on a fresh window.
struct Ending {
  const char* name;
  bool startFirst;
  bool closeBox;
};

class MainWindowEnding : public MainWindow,
                         public ::testing::WithParamInterface<Ending> {};

TEST_P(MainWindowEnding, EndsTheLoop) {
  const Ending& k = GetParam();
  if (k.startFirst) {
    Show();
    Start();
  }
  QTimer::singleShot(0, [&] {
    if (k.closeBox)
      QtWindow(form)->close();
    else
      QtAction(form->N7)->trigger();
  });
  app->App().Run();  // returns when the main window has closed
  EXPECT_TRUE(app->App().Terminated());
  EXPECT_FALSE(QtWindow(form)->isVisible());
  // Nothing of the game ticks once the window has closed, whatever way.
  EXPECT_FALSE(TTimer::AnyEnabled());
  if (!k.closeBox) {
    EXPECT_EQ(DispGroup, nullptr);
    EXPECT_FALSE(form->started);
  }
  EXPECT_TRUE(app->reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ExitOrCloseBox, MainWindowEnding,
    ::testing::Values(Ending{"ExitBeforeAnyStart", false, false},
                      Ending{"ExitDuringAGame", true, false},
                      Ending{"CloseBoxDuringAGame", true, true}),
    [](const ::testing::TestParamInfo<Ending>& Info) {
      return std::string(Info.param.name);
    });

TEST_F(MainWindow, AfterExitNoKeyOrTickReachesTheReleasedBoard) {
  Show();
  Start();
  QtAction(form->N11)->trigger();
  for (int i = 0; i < 5; ++i) QtAction(form->N11)->trigger();  // 1 ms
  const int y = DispGroup->diamond->y;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return DispGroup->diamond->y > y; }));  // ticks come
  // Keys waiting in the queue, and a tick that falls due meanwhile.
  for (Qt::Key k : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return})
    QCoreApplication::postEvent(
        QtWindow(form), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
  QThread::msleep(5);  // not a wait for an event: lets the tick fall due
  QtAction(form->N7)->trigger();
  ASSERT_EQ(DispGroup, nullptr);
  const TPixels after = Canvas()->Snapshot();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QTest::qWait(20);  // time for more ticks, were any left
  EXPECT_EQ(Canvas()->Snapshot(), after);
  EXPECT_TRUE(app->reports.empty());
}

// ----------------------------------------------------------- image widget

TEST_F(MainWindow, ImageRepaintsOnlyWhereTheBoardDrew) {
  StartedAndDrawn();
  QCoreApplication::processEvents();
  PaintLog log;
  QtWidget(form->Image1)->installEventFilter(&log);
  const TDiamonds& d = *DispGroup->diamond;
  const QRect before(d.x * 16, d.y * 16, 48, 48);
  Press(Qt::Key_Down);
  const QRect after(d.x * 16, d.y * 16, 48, 48);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.painted.isEmpty(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE((before | after).contains(log.painted.boundingRect()))
      << log.painted.boundingRect().x() << "," << log.painted.boundingRect().y()
      << " " << log.painted.boundingRect().width() << "x"
      << log.painted.boundingRect().height();
  EXPECT_EQ(Shown(form->Image1), ToQImage(Canvas()->Snapshot()));
  QtWidget(form->Image1)->removeEventFilter(&log);
}

// Drawing for a key is handed to the window system before the key's handling
// returns, also within a frame of the last repaint, where a tick's drawing
// would wait for the frame to end.
TEST_F(MainWindow, KeysDrawingIsRepaintedWithoutWaitingForTheFrame) {
  StartedAndDrawn();
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
    SCOPED_TRACE(key);
    Press(key);
    EXPECT_TRUE(Canvas()->TakeChanged().IsEmpty()) << "still gathered";
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Shown(form->Image1) == ToQImage(Canvas()->Snapshot()); }));
}

TEST_F(MainWindow, ImageShowsThePictureAgainWithoutTheBoardDrawing) {
  StartedAndDrawn();
  QCoreApplication::processEvents();
  Canvas()->TakeChanged();
  QtWindow(form)->showMinimized();
  QtWindow(form)->showNormal();
  QtWidget(form->Image1)->repaint();               // as after being covered
  EXPECT_TRUE(Canvas()->TakeChanged().IsEmpty());  // nobody drew
  EXPECT_EQ(Shown(form->Image1), ToQImage(Canvas()->Snapshot()));
}

}  // namespace
