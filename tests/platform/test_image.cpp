// The image widget: the bitmap behind it, and its repaints.
#include <gtest/gtest.h>

#include <QRect>
#include <QRegion>
#include <QTest>

#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/ImageTesting.h"
#include "platform/qt/Widgets.h"

namespace {

TEST(ImageWidget, CanvasComesWithABitmapOfTheImageSizeThatKeepsIt) {
  TImage image(nullptr);
  QWidget* widget = QtWidget(&image);
  widget->resize(40, 30);
  EXPECT_EQ(image.Picture()->Bitmap()->Width(), 0);
  TCanvas* c = image.Canvas();
  EXPECT_EQ(image.Picture()->Bitmap()->Width(), 40);
  EXPECT_EQ(image.Picture()->Bitmap()->Height(), 30);
  EXPECT_EQ(c->Pixels(39, 29), clWhite);
  widget->resize(10, 10);
  EXPECT_EQ(image.Canvas(), c);  // a bitmap already there stays as it is
  EXPECT_EQ(image.Picture()->Bitmap()->Width(), 40);
  image.Picture()->Bitmap()->SetSize(100, 50);
  EXPECT_EQ(image.Canvas(), c);
  c->SetPixels(99, 49, 0x00123456);
  EXPECT_EQ(c->Pixels(99, 49), TColor(0x00123456));
  widget->resize(100, 50);
  EXPECT_EQ(Shown(&image).pixel(99, 49), 0xFF563412u);
  EXPECT_EQ(Shown(&image), ToQImage(c->Snapshot()));
}

TEST(ImageWidget, RepaintsEveryChangeEvenWhenChangesComeFasterThanFrames) {
  TImage image(nullptr);
  QWidget* widget = QtWidget(&image);
  widget->resize(64, 32);
  TCanvas* c = image.Canvas();
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  PaintLog log;
  widget->installEventFilter(&log);
  c->Brush.Color = 0x000000FF;  // red
  c->FillRect(Rect(0, 0, 8, 8));
  // (QTest::qWaitFor and a gtest assertion: a failing QTRY_* macro only
  // returns from the test, which then passes.)
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return log.painted.contains(QRect(0, 0, 8, 8)); }));
  // Right after that repaint, within its frame: these wait for the next
  // frame but are not lost.
  log.painted = QRegion();
  c->FillRect(Rect(20, 0, 28, 8));
  c->SetPixels(40, 20, 0x00FF0000);  // blue
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return log.painted.contains(QRect(20, 0, 8, 8)) &&
           log.painted.contains(QRect(40, 20, 1, 1));
  }));
  EXPECT_TRUE(QRect(20, 0, 21, 21).contains(log.painted.boundingRect()));
  widget->removeEventFilter(&log);
}

}  // namespace
