// The field on high-DPI screens. The binary runs on three offscreen screens
// side by side at device pixel ratios 1, 1.5 and 2 (three-screens.json and
// QT_SCREEN_SCALE_FACTORS, set in ui.cmake): at 2 every logical pixel of a
// tile, fill or line is a hard 2 x 2 square and the score text is drawn at
// device resolution; at 1.5 tiles of one kind are alike and grid lines have
// one width; a window moved between the screens is sharp on each, with the
// field kept.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>

#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/qt/Pixels.h"
#include "platform/qt/Widgets.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

int argc = 1;
char arg0[] = "hidpi_tests";
char* argv[] = {arg0, nullptr};

constexpr int kFieldWidth = 256, kFieldHeight = 336;

QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

QScreen* ScreenAt(double ratio) {
  for (QScreen* s : QGuiApplication::screens())
    if (s->devicePixelRatio() == ratio) return s;
  return nullptr;
}

class HighDpi : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<TApplication>(argc, argv);
    app->Initialize();
    app->CreateForm(FormMain);
    form = FormMain;
  }
  void TearDown() override {
    app.reset();
    FormMain = nullptr;
  }

  void MoveTo(double ratio) {
    QScreen* screen = ScreenAt(ratio);
    ASSERT_NE(screen, nullptr)
        << "no screen at " << ratio << ": run by ctest, on three screens";
    QtForm* window = QtWindow(form);
    window->winId();
    window->windowHandle()->setScreen(screen);
    window->move(screen->geometry().topLeft() + QPoint(40, 40));
    QTRY_COMPARE(QtWidget(form->Image1)->devicePixelRatioF(), ratio);
  }

  // A new game on the screen at `ratio`, its clock held so that nothing
  // moves while the pixels are read.
  void StartOn(double ratio) {
    MoveTo(ratio);
    QtWindow(form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindow(form)));
    QtAction(form->N2)->trigger();
    ASSERT_NE(DispGroup, nullptr);
    DispGroup->setrunning(false);
  }

  const TCanvas* Field() { return form->Image1->Picture()->Bitmap()->Canvas(); }

  // The image as its own painting shows it, in device pixels.
  QImage Shown() {
    return QtWidget(form->Image1)
        ->grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // The score text's box on the field, in logical pixels.
  TRect ScoreBox() {
    const std::string text = "得分:" + std::to_string(DispGroup->score);
    return Rect(1, 0, 1 + Field()->TextWidth(text), Field()->TextHeight(text));
  }

  // Every logical pixel of the field outside `text` shows as a hard 2 x 2
  // square of its own colour.
  void ExpectSquaresOfFour(const QImage& shot, const TRect& text) {
    for (int y = 0; y < kFieldHeight; ++y)
      for (int x = 0; x < kFieldWidth; ++x) {
        if (x >= text.Left && x < text.Right && y >= text.Top &&
            y < text.Bottom)
          continue;
        const QRgb want = Rgb(Field()->Pixels(x, y));
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            ASSERT_EQ(shot.pixel(2 * x + dx, 2 * y + dy), want)
                << "field pixel " << x << "," << y;
      }
  }

  // How many 2 x 2 squares of device pixels in logical box `box` are not of
  // one colour: a 1x picture enlarged has none.
  static int FinerThanTheLogicalPixel(const QImage& shot, const TRect& box) {
    int finer = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x) {
        const QRgb p = shot.pixel(2 * x, 2 * y);
        finer += shot.pixel(2 * x + 1, 2 * y) != p ||
                 shot.pixel(2 * x, 2 * y + 1) != p ||
                 shot.pixel(2 * x + 1, 2 * y + 1) != p;
      }
    return finer;
  }

  // Ink and paper only, and enough ink for the text, at 1.5 in the device
  // pixels wholly inside logical box `box`.
  static void ExpectCrispText(const QImage& shot, const TRect& box) {
    int ink = 0;
    for (int y = (box.Top * 3 + 1) / 2; y < box.Bottom * 3 / 2; ++y)
      for (int x = (box.Left * 3 + 1) / 2; x < box.Right * 3 / 2; ++x) {
        const QRgb p = shot.pixel(x, y);
        ASSERT_TRUE(p == Rgb(clBlack) || p == Rgb(clWhite))
            << "a blended text pixel at device " << x << "," << y;
        ink += p == Rgb(clBlack);
      }
    EXPECT_GT(ink, 60);
  }

  // At 1.5: the 24 x 24 device pixels of each of `cells` are alike.
  static void ExpectAlike(const QImage& shot,
                          const std::vector<QPoint>& cells) {
    ASSERT_FALSE(cells.empty());
    const QImage first =
        shot.copy(cells[0].x() * 24, cells[0].y() * 24, 24, 24);
    for (QPoint c : cells)
      EXPECT_TRUE(shot.copy(c.x() * 24, c.y() * 24, 24, 24) == first)
          << "cell " << c.x() << "," << c.y();
  }

  std::unique_ptr<TApplication> app;
  TFormMain* form = nullptr;
};

TEST_F(HighDpi, AtRatioTwoTilesAndLinesAreHardSquaresAndTheTextIsSharp) {
  StartOn(2);
  DispGroup->setgrid(true);  // one-pixel lines: the hardest edges

  const QImage shot = Shown();
  ASSERT_EQ(shot.size(), QtWidget(form->Image1)->size() * 2);
  ExpectSquaresOfFour(shot, ScoreBox());
  // The wall tile's outline, three pixels in, starts at device pixel 6:
  // a hard step from the lavender face, with no blended pixel between.
  EXPECT_NE(shot.pixel(5, 42), shot.pixel(6, 42));
  EXPECT_EQ(shot.pixel(6, 42), shot.pixel(7, 42));
  // The score has glyph edges between device pixels of one logical pixel.
  EXPECT_GT(FinerThanTheLogicalPixel(shot, ScoreBox()), 10);

  // So has the loss banner: a piece that appears on the heap loses.
  for (int c = 1; c <= 14; ++c) DispGroup->board[3][c] = 1;
  DispGroup->newdiamond();
  ASSERT_EQ(DispGroup->diamond->active, 0) << "lost";
  const TCanvas* field = Field();
  TBitmap big;
  big.Canvas()->Font.Size = 20;
  const TRect banner = Rect(15 / 2 * 16 - big.Canvas()->TextWidth("失败") / 2,
                            20 / 2 * 16, 0, 0);
  EXPECT_GT(FinerThanTheLogicalPixel(
                Shown(), Rect(banner.Left, banner.Top,
                              banner.Left + big.Canvas()->TextWidth("失败!"),
                              banner.Top + big.Canvas()->TextHeight("失败!"))),
            10);
  EXPECT_EQ(field->Font.Size, 8);

  QMenuBar* bar = QtMenuBar(form->MainMenu1);
  const QImage menu = bar->grab().toImage();
  EXPECT_EQ(menu.size(), bar->size() * 2);
  EXPECT_GE(bar->height(), 18) << "a menu bar for text";
}

TEST_F(HighDpi, AtRatioOneAndAHalfTilesOfAKindAreAlikeAndGridLinesOfOneWidth) {
  StartOn(1.5);
  // A heap along the floor with a gap, and the piece's own tile drawn
  // opaquely in an empty cell beside the pixel-by-pixel drawn piece.
  for (int c = 1; c <= 14; ++c) DispGroup->board[19][c] = c != 6;
  DispGroup->drawboard(1);
  const int tile = DispGroup->diamond->tile;
  DispGroup->drawtile(tile, 10, 12, false);

  QImage shot = Shown();
  std::vector<QPoint> walls, heap, piece = {{10, 12}};
  for (int r = 1; r <= 20; ++r)
    for (int c = 0; c <= 15; ++c)
      if (r == 1 || r == 20 || c == 0 || c == 15) walls.push_back({c, r});
  for (int c = 1; c <= 14; ++c)
    if (c != 6) heap.push_back({c, 19});
  const TDiamonds& d = *DispGroup->diamond;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (d.cells[i][j]) piece.push_back({d.x + j, d.y + i});
  {
    SCOPED_TRACE("walls");
    ExpectAlike(shot, walls);
  }
  {
    SCOPED_TRACE("heap");
    ExpectAlike(shot, heap);
  }
  {
    SCOPED_TRACE("piece, drawn pixel by pixel and copied");
    ExpectAlike(shot, piece);
  }
  ExpectCrispText(shot, ScoreBox());

  // Across every line of the grid, in empty cells: the same device pixels.
  // A line at logical x covers device pixels from 1.5 x on, and only the
  // cell to its right shares any of them.
  DispGroup->setgrid(true);
  shot = Shown();
  const int across = 14 * 24 + 12;  // device row through row 14's middle
  const QImage firstColumn = shot.copy(24, across, 12, 1);
  int width = 0;
  for (int x = 0; x < 12; ++x) width += firstColumn.pixel(x, 0) != Rgb(clWhite);
  EXPECT_EQ(width, 2) << "one device pixel and half of the next";
  for (int c = 2; c <= 14; ++c)
    EXPECT_TRUE(shot.copy(c * 24, across, 12, 1) == firstColumn) << c;
  const int down = 11 * 24 + 12;  // device column through column 11
  const QImage firstRow = shot.copy(down, 2 * 24, 1, 12);
  for (int r = 3; r <= 18; ++r)  // row 19 holds the heap
    EXPECT_TRUE(shot.copy(down, r * 24, 1, 12) == firstRow) << r;
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(firstRow.pixel(0, i), firstColumn.pixel(i, 0))
        << "rows as wide as columns";
}

TEST_F(HighDpi, AWindowMovedToAnotherScreenIsSharpThereWithTheFieldKept) {
  StartOn(1);
  DispGroup->setgrid(true);
  TCanvas* field = form->Image1->Picture()->Bitmap()->Canvas();
  const QImage logical = ToQImage(field->Snapshot());
  ASSERT_EQ(Shown().copy(0, 0, logical.width(), logical.height()), logical)
      << "at 1 the picture itself";

  // From here on the board draws nothing: the moves alone must do.
  const std::function<void()> schedule = field->OnChanged;
  int drawn = 0;
  field->TakeChanged();
  field->OnChanged = [&] { ++drawn; };

  MoveTo(2);
  QImage shot = Shown();
  EXPECT_EQ(ToQImage(field->Snapshot()), logical) << "the field kept";
  ExpectSquaresOfFour(shot, ScoreBox());
  EXPECT_GT(FinerThanTheLogicalPixel(shot, ScoreBox()), 10) << "sharp text";

  MoveTo(1.5);
  shot = Shown();
  ExpectCrispText(shot, ScoreBox());
  ExpectAlike(shot, {{0, 1}, {0, 20}, {15, 1}, {15, 20}, {0, 10}});

  MoveTo(1);
  shot = Shown();
  EXPECT_EQ(shot.copy(0, 0, logical.width(), logical.height()), logical);
  EXPECT_EQ(drawn, 0);
  EXPECT_TRUE(field->TakeChanged().IsEmpty());
  field->OnChanged = schedule;
}

TEST_F(HighDpi, AboutDialogGrowsWithTheRatio) {
  QScreen* screen = ScreenAt(2);
  ASSERT_NE(screen, nullptr) << "run by ctest, on three screens";
  TFormAbout about(nullptr);
  QtForm* window = QtWindow(&about);
  window->winId();
  window->windowHandle()->setScreen(screen);
  window->move(screen->geometry().topLeft() + QPoint(40, 40));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->size(), QSize(319, 245)) << "the same layout";
  EXPECT_EQ(window->grab().toImage().size(), QSize(638, 490));
}

}  // namespace
