// What a test reads from an image widget: the picture it shows, as its own
// painting renders it, and the regions it paints.
#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>

#include "platform/Image.h"
#include "platform/PixelsTesting.h"
#include "platform/qt/Pixels.h"
#include "platform/qt/Widgets.h"

inline QImage Shown(TImage* Image) {
  return QtWidget(Image)->grab().toImage().convertToFormat(
      QImage::Format_RGB32);
}

// Records the regions the widget it filters paints.
class PaintLog : public QObject {
 public:
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint)
      painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};
