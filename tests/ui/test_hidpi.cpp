// At a device pixel ratio of 2 the field keeps its hard pixel edges: every
// pixel of the picture shows as a 2 x 2 square of device pixels, nothing is
// blurred, and the menus and the About dialog grow with the ratio.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

namespace {

int argc = 1;
char arg0[] = "hidpi_tests";
char* argv[] = {arg0, nullptr};

TEST(HighDpi, FieldPixelsShowAsHardEdgedSquaresOfFourDevicePixels) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
  TApplication app(argc, argv);
  app.Initialize();
  app.CreateForm(FormMain);
  FormMain->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain));
  FormMain->N2->trigger();
  ASSERT_NE(DispGroup, nullptr);
  DispGroup->setrunning(false);  // hold the picture still
  DispGroup->setgrid(true);      // one-pixel lines: the hardest edges

  const TCanvas* field = FormMain->Image1->Picture()->Bitmap()->Canvas();
  const QImage shot =
      FormMain->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), FormMain->Image1->size() * 2);
  for (int y = 0; y < 336; ++y)
    for (int x = 0; x < 256; ++x) {
      const QRgb want =
          QColor(GetRValue(field->Pixels(x, y)), GetGValue(field->Pixels(x, y)),
                 GetBValue(field->Pixels(x, y)))
              .rgb();
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          ASSERT_EQ(shot.pixel(2 * x + dx, 2 * y + dy), want)
              << "field pixel " << x << "," << y;
    }
  // The wall tile's outline, three pixels in, starts at device pixel 6:
  // a hard step from the lavender face, with no blended pixel between.
  EXPECT_NE(shot.pixel(5, 42), shot.pixel(6, 42));
  EXPECT_EQ(shot.pixel(6, 42), shot.pixel(7, 42));

  const QImage menu = FormMain->MainMenu1->grab().toImage();
  EXPECT_EQ(menu.size(), FormMain->MainMenu1->size() * 2);
  EXPECT_GE(FormMain->MainMenu1->height(), 18) << "a menu bar for text";
}

TEST(HighDpi, AboutDialogGrowsWithTheRatio) {
  TFormAbout about(nullptr);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  EXPECT_EQ(about.size(), QSize(319, 245)) << "the same layout";
  EXPECT_EQ(about.grab().toImage().size(), QSize(638, 490));
}

}  // namespace
